#pragma once

#include <QString>

namespace stumpex {

// What a box bound to a text field of a document takes: no more characters than the field holds,
// and only characters that Windows-1251, the code page of the documents, can store. Whatever is
// left out is said, never dropped in silence.

struct TextEntryFit
{
    QString Text;         // what the box keeps
    qsizetype Cursor = 0; // where the caret goes: after what was kept of the insertion
    QString Note;         // what was left out and why; empty when everything was taken
};

// `before` is what the box held, `after` what an edit (a key, a paste, the program) made of it.
// Of the characters the edit put in, those the code page lacks are left out, and no more are kept
// than the field has room for, the first ones first. `maxLength` 0 is no limit; `title` names the
// field in the note ("Лесосека"). `caret`, where known, is where the edit ended in `after` (the
// caret after a key or a paste; the end for a text the program put in): it tells where the edit
// was when the texts alone leave it open.
TextEntryFit FitTextEntry(const QString& before, const QString& after, int maxLength, const QString& title,
                          qsizetype caret = -1);

// "не больше 5 знаков", "не больше 1 знака", "не больше 21 знака": a limit of characters in words.
QString NotMoreThanCharacters(qsizetype count);

} // namespace stumpex
