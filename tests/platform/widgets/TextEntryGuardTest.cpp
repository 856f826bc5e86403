/*
 * Tests TextEntryGuard. Attached to a QLineEdit, an editable QComboBox or a QPlainTextEdit with a
 * length, it refuses characters past that length or outside the document's code page, and reports
 * each refusal through EntryNote. Guard attaches it and returns it, and Of finds it again on the
 * widget. Type sends one key press per character, with the character as the event text, so
 * Cyrillic letters and symbols arrive as typed keys. The tests cover typing, typing over a
 * selection, pastes through insert, text set by the program, list entries of a combo box, and
 * multi-line notes with undo.
 */
#include "platform/widgets/TextEntryGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using stumpex::TextEntryGuard;
using namespace Qt::StringLiterals;

namespace {

// Types the text key by key, as a keyboard does; QTest::keyClicks knows Latin letters only.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // Key code 0 with only the text set: the widget inserts the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

QStringList Notes(const QSignalSpy& spy)
{
    QStringList notes;
    for (const QList<QVariant>& call : spy)
        notes << call.at(0).toString();
    return notes;
}

} // namespace

TEST(TextEntryGuard, ALineTakesItsLengthAndTheCodePageAsTypedAndPasted)
{
    QLineEdit box;
    box.setAccessibleName(u"Лесосека:"_s);
    TextEntryGuard* guard = TextEntryGuard::Guard(&box, 5);
    ASSERT_EQ(TextEntryGuard::Of(&box), guard);
    QSignalSpy notes(guard, &TextEntryGuard::EntryNote);

    Type(&box, u"12№4"_s);
    EXPECT_EQ(box.text(), u"12№4"_s);
    EXPECT_EQ(notes.count(), 0);
    // '✓' (U+2713) is refused as outside the code page, while '№' above was taken.
    Type(&box, u"✓"_s);
    EXPECT_EQ(box.text(), u"12№4"_s) << "the check mark is refused as it is typed";
    EXPECT_EQ(Notes(notes), QStringList{u"Знак «✓» (U+2713) нельзя сохранить в документе, он не вставлен."_s});
    // With a length of 5, "12№4" plus '5' fills the box, and '6' is refused with the second note.
    Type(&box, u"56"_s);
    EXPECT_EQ(box.text(), u"12№45"_s) << "the fifth character is taken, the sixth refused";
    ASSERT_EQ(notes.count(), 2);
    EXPECT_EQ(Notes(notes).last(), u"В поле «Лесосека» не больше 5 знаков: лишние не вставлены."_s);

    // In the full box a selected character is typed over, anywhere, with nothing said.
    notes.clear();
    // Typing over a selected character in the full box keeps 5 characters, so nothing is said.
    for (const int at : {0, 2, 4}) {
        box.setSelection(at, 1);
        Type(&box, u"Ж"_s);
        EXPECT_EQ(box.text().at(at), u'Ж') << at;
        EXPECT_EQ(box.text().size(), 5) << at;
    }
    EXPECT_EQ(box.text(), u"Ж2Ж4Ж"_s);
    EXPECT_EQ(notes.count(), 0);
    // A text one character longer than the field is never taken and cut: it is refused as typed.
    box.setText(u"1234"_s);
    box.setCursorPosition(4);
    Type(&box, u"56"_s);
    EXPECT_EQ(box.text(), u"12345"_s);
    EXPECT_EQ(notes.count(), 1);

    // A paste into the middle keeps as much of its start as there is room for, and the caret
    // stands after it.
    box.setText(u"ab"_s);
    box.setCursorPosition(1);
    // "ab" with the caret at 1 has room for 3 more, so "XYZ" goes in: "aXYZb", with the caret at 1
    // + 3 = 4.
    box.insert(u"XYZW"_s);
    EXPECT_EQ(box.text(), u"aXYZb"_s);
    EXPECT_EQ(box.cursorPosition(), 4);

    // The program's text is held to the field too, and that is said.
    notes.clear();
    // Seven characters set by the program are cut to 5, with one note.
    box.setText(u"1234567"_s);
    EXPECT_EQ(box.text(), u"12345"_s);
    EXPECT_EQ(notes.count(), 1);
}

TEST(TextEntryGuard, AnEditableComboBoxIsGuardedThroughItsLine)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({u"Короткое"_s, u"Слишком длинное название"_s});
    box.setAccessibleName(u"Фамилия"_s);
    TextEntryGuard* guard = TextEntryGuard::Guard(&box, 10);
    QSignalSpy notes(guard, &TextEntryGuard::EntryNote);
    box.setCurrentIndex(1);
    // The 24-character list entry is cut to its first 10 characters when chosen.
    EXPECT_EQ(box.currentText(), u"Слишком дл"_s) << "a list entry longer than the field keeps its start";
    EXPECT_EQ(Notes(notes), QStringList{u"В поле «Фамилия» не больше 10 знаков: лишние не вставлены."_s});
    box.setEditText(QString());
    // 'Ł' is refused as outside the code page, and the remaining letters are typed in.
    Type(box.lineEdit(), u"Łukasz"_s);
    EXPECT_EQ(box.currentText(), u"ukasz"_s);
}

TEST(TextEntryGuard, ANoteKeepsItsLinesAndTakesNoMoreThanItsLength)
{
    QPlainTextEdit note;
    note.setAccessibleName(u"Примечания"_s);
    TextEntryGuard* guard = TextEntryGuard::Guard(&note, 13);
    QSignalSpy notes(guard, &TextEntryGuard::EntryNote);
    note.setPlainText(u"Строка\nвторая!"_s);
    // "Строка\nвторая!" is 14 characters counting the break. A length of 13 drops the '!'.
    EXPECT_EQ(note.toPlainText(), u"Строка\nвторая"_s) << "a line break counts as a character";
    EXPECT_EQ(notes.count(), 1);
}

TEST(TextEntryGuard, APasteIntoANoteKeepsItsStartAndTheRestOfTheNote)
{
    QPlainTextEdit note;
    note.setAccessibleName(u"Примечания"_s);
    note.setPlainText(u"начало конец"_s);
    TextEntryGuard* guard = TextEntryGuard::Guard(&note, 16);
    QSignalSpy notes(guard, &TextEntryGuard::EntryNote);
    QTextCursor caret = note.textCursor();
    caret.setPosition(7);
    note.setTextCursor(caret);
    // "начало конец" has 12 characters, leaving room for 4. '✓' is refused, "сере" is inserted at
    // 7, and the caret lands at 7 + 4 = 11. One note names both refusals.
    note.insertPlainText(u"✓середина "_s);
    EXPECT_EQ(note.toPlainText(), u"начало сереконец"_s);
    EXPECT_EQ(note.textCursor().position(), 11);
    ASSERT_EQ(notes.count(), 1);
    EXPECT_TRUE(Notes(notes).front().contains(u"«✓»"_s)) << Notes(notes).front().toStdString();
    EXPECT_TRUE(Notes(notes).front().contains(u"не больше 16 знаков"_s))
        << Notes(notes).front().toStdString();
    // A single undo takes back the whole paste, so the kept part went in as one edit.
    note.undo();
    EXPECT_EQ(note.toPlainText(), u"начало конец"_s) << "one undo takes the paste back";
}
