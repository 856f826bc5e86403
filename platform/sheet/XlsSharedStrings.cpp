#include "platform/sheet/XlsSharedStrings.h"

#include <algorithm>

namespace stumpex {

namespace {

constexpr quint16 SstRecord = 0x00FC;
constexpr quint16 ContinueRecord = 0x003C;
constexpr quint16 ExtSstRecord = 0x00FF;

// Option flags of a stored string: its characters take two bytes each. Texts are always
// written that way, so a string split over records restates the same flag.
constexpr quint8 WideCharacters = 0x01;

// Where a bucket of the lookup index starts: its first string's position in the stream and
// within the record that holds it (counted from the record's header).
struct BucketStart
{
    quint32 StreamPosition;
    quint16 RecordOffset;
};

// Fills records up to the size limit and moves on to a CONTINUE record when one is full.
class RecordSplitter
{
public:
    explicit RecordSplitter(BiffStream& stream) : FStream(stream) {}

    BiffStream& Payload() { return FPayload; }
    qsizetype Room() const { return BiffStream::MaxRecordData - FPayload.Size(); }
    // Where the next payload byte will land, in the stream and in its record.
    quint32 StreamPosition() const { return static_cast<quint32>(FStream.Size() + 4 + FPayload.Size()); }
    quint16 RecordOffset() const { return static_cast<quint16>(4 + FPayload.Size()); }

    void NextRecord()
    {
        Flush();
        FType = ContinueRecord;
    }
    void Flush()
    {
        FStream.Record(FType, FPayload);
        FPayload = BiffStream();
    }

private:
    BiffStream& FStream;
    BiffStream FPayload;
    quint16 FType = SstRecord;
};

} // namespace

quint32 XlsSharedStrings::Add(const QString& text)
{
    ++FReferences;
    const auto found = FIndex.constFind(text);
    if (found != FIndex.constEnd())
        return *found;
    const auto index = static_cast<quint32>(FStrings.size());
    FIndex.insert(text, index);
    FStrings.push_back(text);
    return index;
}

void XlsSharedStrings::WriteTo(BiffStream& stream) const
{
    const auto unique = static_cast<quint32>(FStrings.size());
    // The lookup index has at most 128 buckets of at least 8 strings each (more buckets only
    // past 8 million distinct strings, where the bucket size reaches its 16-bit limit).
    const quint32 bucketSize = std::clamp<quint32>((unique + 127) / 128, 8, 0xFFFF);
    std::vector<BucketStart> buckets;

    RecordSplitter records(stream);
    records.Payload().U32(FReferences);
    records.Payload().U32(unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString& text = FStrings[i];
        // A string's header (length and flags) and its first character stay in one record.
        const qsizetype headerAndFirst = 3 + (text.isEmpty() ? 0 : 2);
        if (records.Room() < headerAndFirst)
            records.NextRecord();
        if (i % bucketSize == 0)
            buckets.push_back({records.StreamPosition(), records.RecordOffset()});
        records.Payload().U16(static_cast<quint16>(text.size()));
        records.Payload().U8(WideCharacters);
        qsizetype written = 0;
        while (written < text.size()) {
            qsizetype room = records.Room() / 2;
            if (room == 0) {
                // The rest goes on in a CONTINUE record, which opens with the flags again.
                records.NextRecord();
                records.Payload().U8(WideCharacters);
                room = records.Room() / 2;
            }
            const qsizetype count = std::min(room, text.size() - written);
            records.Payload().Utf16(QStringView(text).sliced(written, count));
            written += count;
        }
    }
    records.Flush();

    BiffStream extSst;
    extSst.U16(static_cast<quint16>(bucketSize));
    for (const BucketStart& bucket : buckets) {
        extSst.U32(bucket.StreamPosition);
        extSst.U16(bucket.RecordOffset);
        extSst.U16(0);
    }
    stream.Record(ExtSstRecord, extSst);
}

} // namespace stumpex
