#pragma once

#include <cstddef>
#include <cstdint>

namespace stumpex::DocumentFormat {

// The fixed parts of a charge document file; all numbers little-endian.
inline constexpr char Magic[4] = {'S', 'T', 'X', '1'};
inline constexpr char CutsMarker[4] = {'T', 'B', 'L', '1'};
inline constexpr char SpicesMarker[4] = {'T', 'B', 'L', '2'};
inline constexpr std::size_t HeaderReserved = 20; // after magic, a reserved int32 and the version
inline constexpr std::size_t RecordReserved = 32; // at the end of every record from version 2 on
// The fewest bytes a record can take (every text empty, a line without a valuation), by layout:
// a count of records in the header promises no more rows than the bytes left could hold.
inline constexpr std::size_t SmallestCut[2] = {128, 198};  // version 1, version 2 and later
inline constexpr std::size_t SmallestLine[2] = {60, 93};
// A species line is stored as the code 202550 under this name in version 1 only.
inline constexpr std::int32_t OldHornbeamCode = 202550;
inline constexpr std::int32_t HornbeamCode = 202200;

} // namespace stumpex::DocumentFormat
