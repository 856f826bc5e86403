#pragma once

#include "platform/text/TextCodec.h"

#include <QString>
#include <QStringView>

namespace stumpex {

// The document tables hold only what a document file can carry: text in Windows-1251. A character
// the code page lacks becomes "?" as soon as it is stored, so that the grid shows what a save and
// a reload would give back.
inline QString TableText(QStringView text)
{
    return DecodeWindows1251(EncodeWindows1251(text));
}

} // namespace stumpex
