#pragma once

namespace stumpex {

// Hands the memory freed by this process back to the system where the C library keeps it for
// later use, so that emptying a large table shrinks the program, not only its tables.
void ReturnFreedMemory();

} // namespace stumpex
