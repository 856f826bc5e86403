#include "ui/Options.h"
#include "config/StxOptions.h"
#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "support/TestSupport.h"

#include "support/AnswerDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::AnswerNextDialog;

namespace {

const QString TwoTables =
    QStringLiteral("[Taxes]\r\nA=a.txt\r\nB=b.txt\r\n[Options]\r\nTaxes=b\r\n[FormMain]\r\nLeft=5\r\n");

class OptionsDialogTest : public stumpex::test::SettingsFileTest
{
protected:
    static QComboBox* TaxesBox(const QWidget* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("TaxesBox"));
    }

    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }

    static QPushButton* Button(const QWidget* dialog, const QString& text)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    TStxOptions LoadedOptions(const QString& iniText)
    {
        TStxOptions options;
        options.LoadFromFile(WriteIni(iniText));
        return options;
    }
};

} // namespace

TEST_F(OptionsDialogTest, ListsTheTablesAndSelectsTheChoiceIgnoringCase)
{
    struct Case
    {
        const char16_t* choice;
        int selected;
    };
    const Case cases[] = {
        {u"b", 1}, {u"A", 0},   {u"Taxes.txt", -1}, // the default choice names no table here
        {u"", -1}, {u"A ", -1},                     // no trimming of the choice
    };
    TStxOptions options = LoadedOptions(TwoTables);
    TFormOptions dialog;
    for (const Case& c : cases) {
        options.SetTaxesSelected(QString::fromUtf16(c.choice));
        dialog.SetValue(options); // loading again replaces the list, it does not add to it
        EXPECT_EQ(Items(TaxesBox(&dialog)), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(TaxesBox(&dialog)->currentIndex(), c.selected) << options.TaxesSelected().toStdString();
    }
}

TEST_F(OptionsDialogTest, ShowsEveryLineEvenWithoutNameOrTwice)
{
    TStxOptions options = LoadedOptions(QStringLiteral(
        "[Taxes]\r\n=x.txt\r\nбез знака\r\nТаксы=1.txt\r\nтаксы=2.txt\r\n[Options]\r\nTaxes=ТАКСЫ\r\n"));
    TFormOptions dialog;
    dialog.SetValue(options);

    EXPECT_EQ(Items(TaxesBox(&dialog)),
              QStringList({QString(), QString(), QStringLiteral("Таксы"), QStringLiteral("таксы")}));
    EXPECT_EQ(TaxesBox(&dialog)->currentIndex(), 2); // the first of the two equal names

    dialog.GetValue(options); // the choice is read back as the list spells it
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("Таксы"));
    EXPECT_EQ(options.TaxesFileName(), QStringLiteral("1.txt"));
}

TEST_F(OptionsDialogTest, ReadsBackTheSelectionOrNothing)
{
    TStxOptions options = LoadedOptions(TwoTables);
    TFormOptions dialog;
    dialog.SetValue(options);

    TaxesBox(&dialog)->setCurrentIndex(0);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A"));
    EXPECT_EQ(options.TaxesFileName(), QStringLiteral("a.txt"));

    TaxesBox(&dialog)->setCurrentIndex(-1);
    dialog.GetValue(options);
    EXPECT_EQ(options.TaxesSelected(), QString());
}

TEST_F(OptionsDialogTest, LooksAsDesigned)
{
    TFormOptions dialog;
    dialog.SetValue(LoadedOptions(TwoTables));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры"));
    QComboBox* box = TaxesBox(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(dialog.focusWidget(), box);
    const auto labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Таксы:"));
    EXPECT_EQ(labels.front()->buddy(), box);
    ASSERT_NE(Button(&dialog, QStringLiteral("ОК")), nullptr); // Cyrillic letters
    ASSERT_NE(Button(&dialog, QStringLiteral("Отмена")), nullptr);
    EXPECT_TRUE(Button(&dialog, QStringLiteral("ОК"))->isDefault());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed size
    dialog.close();
}

TEST_F(OptionsDialogTest, ConfirmingWritesTheChoiceAtOnce)
{
    TStxOptions options = LoadedOptions(TwoTables);
    AnswerNextDialog([](QDialog* dialog) {
        TaxesBox(dialog)->setCurrentIndex(0);
        QTest::mouseClick(Button(dialog, QStringLiteral("ОК")), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowOptions(options, IniPath()));

    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A"));
    TStxOptions restarted;
    restarted.LoadFromFile(IniPath());
    EXPECT_EQ(restarted.TaxesSelected(), QStringLiteral("A"));
    EXPECT_EQ(restarted.TaxesFileName(), QStringLiteral("a.txt"));
    IniDocument file;
    file.LoadFromFile(IniPath());
    EXPECT_EQ(file.Value(QStringLiteral("FormMain"), QStringLiteral("Left")), QStringLiteral("5"));
}

TEST_F(OptionsDialogTest, ConfirmingWithNothingSelectedStoresTheEmptyChoice)
{
    TStxOptions options = LoadedOptions(QStringLiteral("[Taxes]\r\nA=a.txt\r\n")); // choice "Taxes.txt"
    AnswerNextDialog([](QDialog* dialog) {
        EXPECT_EQ(TaxesBox(dialog)->currentIndex(), -1);
        QTest::keyClick(dialog, Qt::Key_Return); // "ОК" is the default button
    });
    EXPECT_TRUE(ShowOptions(options, IniPath()));

    EXPECT_EQ(options.TaxesSelected(), QString());
    IniDocument file;
    file.LoadFromFile(IniPath());
    EXPECT_EQ(file.Value(QStringLiteral("Options"), QStringLiteral("Taxes")), QString());
}

TEST_F(OptionsDialogTest, CancellingChangesNeitherTheOptionsNorTheFile)
{
    const std::function<void(QDialog*)> cancels[] = {
        [](QDialog* dialog) { QTest::mouseClick(Button(dialog, QStringLiteral("Отмена")), Qt::LeftButton); },
        [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QDialog* dialog) { dialog->close(); },
    };
    for (const auto& cancel : cancels) {
        TStxOptions options = LoadedOptions(TwoTables);
        const QByteArray before = IniBytes();
        AnswerNextDialog([&cancel](QDialog* dialog) {
            TaxesBox(dialog)->setCurrentIndex(0);
            cancel(dialog);
        });
        EXPECT_FALSE(ShowOptions(options, IniPath()));

        EXPECT_EQ(options.TaxesSelected(), QStringLiteral("b"));
        EXPECT_EQ(IniBytes(), before);
    }
}

TEST_F(OptionsDialogTest, ASettingsFileThatCannotBeWrittenFailsTheConfirmedCommand)
{
    TStxOptions options = LoadedOptions(TwoTables);
    AnswerNextDialog([](QDialog* dialog) {
        TaxesBox(dialog)->setCurrentIndex(0);
        QTest::mouseClick(Button(dialog, QStringLiteral("ОК")), Qt::LeftButton);
    });
    EXPECT_THROW(ShowOptions(options, UnwritableIniPath()), Error);
    EXPECT_EQ(options.TaxesSelected(), QStringLiteral("A")); // taken before the write failed
}
