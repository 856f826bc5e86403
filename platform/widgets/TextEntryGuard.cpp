#include "platform/widgets/TextEntryGuard.h"

#include "platform/text/TextEntry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

namespace stumpex {

namespace {

const char* const GuardProperty = "stumpexTextEntryGuard";

QString WithoutColon(QString text)
{
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

TextEntryGuard::TextEntryGuard(QWidget* box, QWidget* named, int maxLength)
    : QObject(box), FNamed(named), FMaxLength(maxLength)
{
    named->setProperty(GuardProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

TextEntryGuard::~TextEntryGuard()
{
    if (FNamed && Of(FNamed) == this)
        FNamed->setProperty(GuardProperty, QVariant());
}

TextEntryGuard* TextEntryGuard::Guard(QLineEdit* box, int maxLength)
{
    auto* guard = new TextEntryGuard(box, box, maxLength);
    guard->FLine = box;
    box->installEventFilter(guard);
    connect(box, &QLineEdit::textChanged, guard, &TextEntryGuard::OnLineChanged);
    guard->OnLineChanged(box->text());
    return guard;
}

TextEntryGuard* TextEntryGuard::Guard(QComboBox* box, int maxLength)
{
    QLineEdit* line = box->lineEdit();
    if (!line)
        return nullptr;
    auto* guard = new TextEntryGuard(box, box, maxLength);
    guard->FLine = line;
    line->installEventFilter(guard);
    connect(line, &QLineEdit::textChanged, guard, &TextEntryGuard::OnLineChanged);
    guard->OnLineChanged(line->text());
    return guard;
}

TextEntryGuard* TextEntryGuard::Guard(QPlainTextEdit* box, int maxLength)
{
    auto* guard = new TextEntryGuard(box, box, maxLength);
    guard->FPlain = box;
    box->installEventFilter(guard);
    connect(box, &QPlainTextEdit::textChanged, guard, &TextEntryGuard::OnPlainChanged);
    guard->OnPlainChanged();
    return guard;
}

TextEntryGuard* TextEntryGuard::Of(const QWidget* box)
{
    return box ? qobject_cast<TextEntryGuard*>(box->property(GuardProperty).value<QObject*>()) : nullptr;
}

QString TextEntryGuard::Title() const
{
    return FNamed ? WithoutColon(FNamed->accessibleName()) : QString();
}

bool TextEntryGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key that would put in what the field can't take is refused before it changes anything:
    // the box, its caret and its undo steps stay as they were.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QString typed = key->text();
    // Enter starts a new line of a note: one character more.
    if (FPlain && watched == FPlain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        typed = QStringLiteral("\n");
    if (typed.isEmpty() || (typed.front().unicode() < 0x20 && typed != u"\n"))
        return false;
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
    if (FLine && watched == FLine) {
        if (FLine->isReadOnly())
            return false;
        text = FLine->text();
        start = FLine->hasSelectedText() ? FLine->selectionStart() : FLine->cursorPosition();
        end = FLine->hasSelectedText() ? FLine->selectionEnd() : start;
    } else if (FPlain && watched == FPlain) {
        if (FPlain->isReadOnly())
            return false;
        text = FPlain->toPlainText();
        const QTextCursor cursor = FPlain->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    } else {
        return false;
    }
    const QString candidate = text.left(start) + typed + text.mid(end);
    const TextEntryFit fit = FitTextEntry(text, candidate, FMaxLength, Title(), start + typed.size());
    if (fit.Text == candidate)
        return false;
    emit EntryNote(fit.Note);
    return true;
}

void TextEntryGuard::OnLineChanged(const QString& text)
{
    if (FFixing || !FLine)
        return;
    // The caret stands after what a key or a paste put in, and at the end of a text the program set.
    const TextEntryFit fit = FitTextEntry(FLast, text, FMaxLength, Title(), FLine->cursorPosition());
    FLast = fit.Text;
    if (fit.Text != text) {
        QScopedValueRollback fixing(FFixing, true);
        FLine->setText(fit.Text);
        FLine->setCursorPosition(static_cast<int>(fit.Cursor));
    }
    if (!fit.Note.isEmpty())
        emit EntryNote(fit.Note);
}

void TextEntryGuard::OnPlainChanged()
{
    if (FFixing || !FPlain)
        return;
    QTextDocument* document = FPlain->document();
    const QString text = FPlain->toPlainText();
    // A text the program set leaves no step to undo; its caret says nothing about the edit.
    const qsizetype caret = document->isUndoAvailable() ? FPlain->textCursor().position() : text.size();
    const QString before = FLast;
    const TextEntryFit fit = FitTextEntry(before, text, FMaxLength, Title(), caret);
    FLast = fit.Text;
    if (fit.Text != text) {
        QScopedValueRollback fixing(FFixing, true);
        // The edit (a paste, a drop) is taken back whole, and what of it can be stored goes in as
        // one step of its own: an undo then takes the whole paste back, never only the mending.
        QString from = text;
        if (document->isUndoAvailable()) {
            document->undo();
            if (FPlain->toPlainText() == before)
                from = before;
            else
                document->redo();
        }
        qsizetype prefix = 0;
        while (prefix < fit.Text.size() && prefix < from.size() && fit.Text[prefix] == from[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < fit.Text.size() - prefix && suffix < from.size() - prefix &&
               fit.Text[fit.Text.size() - 1 - suffix] == from[from.size() - 1 - suffix])
            ++suffix;
        QTextCursor cursor(document);
        cursor.setPosition(static_cast<int>(prefix));
        cursor.setPosition(static_cast<int>(from.size() - suffix), QTextCursor::KeepAnchor);
        cursor.insertText(fit.Text.mid(prefix, fit.Text.size() - prefix - suffix));
        QTextCursor place = FPlain->textCursor();
        place.setPosition(static_cast<int>(fit.Cursor));
        FPlain->setTextCursor(place);
    }
    if (!fit.Note.isEmpty())
        emit EntryNote(fit.Note);
}

} // namespace stumpex
