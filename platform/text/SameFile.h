#pragma once

#include <QString>
#include <QStringList>

namespace stumpex {

// Whether two names lead to one file: the same device and the same inode once links are followed,
// so that a link or a second hard link to a file is that file. A name that leads to nothing (a
// file not made yet, a broken link) is the same as no other.
bool IsSameFile(const QString& AFirst, const QString& ASecond);

// A command whose result would replace one of the files it reads is refused with this text before
// anything is written: %1 the output's name, %2 the input's.
inline const QString OutputIsInputText =
    QStringLiteral("Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите другое имя.");

// Throws Error(OutputIsInputText) when AOutput is one of AInputs (IsSameFile).
void RefuseOutputThatIsInput(const QString& AOutput, const QStringList& AInputs);

} // namespace stumpex
