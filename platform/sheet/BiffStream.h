#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

#include <cstring>
#include <stdexcept>

namespace stumpex {

// Little-endian bytes of an Excel 97-2003 workbook stream, built record by record.
class BiffStream
{
public:
    // The largest payload one record may carry; longer data goes on in CONTINUE records.
    static constexpr qsizetype MaxRecordData = 8224;

    void U8(quint8 value) { FBytes.append(static_cast<char>(value)); }
    void U16(quint16 value)
    {
        U8(static_cast<quint8>(value & 0xFF));
        U8(static_cast<quint8>(value >> 8));
    }
    void U32(quint32 value)
    {
        U16(static_cast<quint16>(value & 0xFFFF));
        U16(static_cast<quint16>(value >> 16));
    }
    void F64(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        U32(static_cast<quint32>(bits & 0xFFFFFFFFu));
        U32(static_cast<quint32>(bits >> 32));
    }
    // UTF-16 code units, two bytes each, without a length.
    void Utf16(QStringView text)
    {
        for (const QChar c : text)
            U16(c.unicode());
    }
    void Zeros(qsizetype count) { FBytes.append(count, '\0'); }
    void Bytes(const QByteArray& bytes) { FBytes.append(bytes); }

    // One record: its type, the payload's length and the payload.
    void Record(quint16 type, const BiffStream& payload)
    {
        // Only the writer's own code builds payloads; an oversized one is a bug there, not bad input.
        if (payload.Size() > MaxRecordData)
            throw std::logic_error("BIFF record payload too long");
        U16(type);
        U16(static_cast<quint16>(payload.Size()));
        Bytes(payload.FBytes);
    }

    void PatchU32(qsizetype at, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            FBytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    qsizetype Size() const { return FBytes.size(); }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
};

} // namespace stumpex
