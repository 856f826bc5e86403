#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace stumpex {

// Keeps a text box to what its document field can store: no more characters than the field
// holds, and only characters of Windows-1251. A character the code page lacks is refused as it is
// typed or pasted; a paste longer than the room left keeps its first characters; a text the
// program puts in that is too long keeps its start. Each time something is left out the guard says
// what in EntryNote, for the dialog's status line: nothing is changed in silence.
//
// The field is named in the notes by the box's accessible name (the text of its label).
class TextEntryGuard : public QObject
{
    Q_OBJECT

public:
    // Guards the box from now on (its current text included); the guard belongs to the box.
    // maxLength 0 leaves the length free and refuses only the characters.
    static TextEntryGuard* Guard(QLineEdit* box, int maxLength);
    // The text of an editable combo box.
    static TextEntryGuard* Guard(QComboBox* box, int maxLength);
    static TextEntryGuard* Guard(QPlainTextEdit* box, int maxLength);
    // The guard of a box; null when it has none.
    static TextEntryGuard* Of(const QWidget* box);
    ~TextEntryGuard() override;

    int MaxLength() const { return FMaxLength; }

signals:
    // Something typed, pasted or put in was left out; the text says what and why.
    void EntryNote(const QString& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextEntryGuard(QWidget* box, QWidget* named, int maxLength);
    void OnLineChanged(const QString& text);
    void OnPlainChanged();
    QString Title() const;

    QPointer<QLineEdit> FLine;
    QPointer<QPlainTextEdit> FPlain;
    QPointer<QWidget> FNamed; // the widget whose accessible name names the field
    int FMaxLength = 0;
    QString FLast;        // the text as the guard last let it be
    bool FFixing = false; // the guard itself is changing the text
};

} // namespace stumpex
