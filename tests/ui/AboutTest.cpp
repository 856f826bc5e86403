/*
 * Checks how FormatExeVersion turns version text into four numbers of at most 16 bits, and that
 * the build's own version passes that parse. It then checks the About box: its Russian texts, a
 * 64×64 icon, labels large enough to show their text, a default OK button with focus, a fixed
 * size, and modal showing that ends on Return.
 */
#include "ui/About.h"
#include "platform/values/Version.h"

#include "support/AnswerDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::AnswerNextDialog;

TEST(ExeVersionTest, IsFourNumbersOrNotRecognized)
{
    const QString notRecognized = QStringLiteral("Version: NOT RECOGNIZED");
    struct Case
    {
        const char* version;
        QString expected;
    };
    const Case cases[] = {
        {"1.0.0.0", QStringLiteral("1.0.0.0")},
        {"2.0.1.15", QStringLiteral("2.0.1.15")},
        {"2.1", QStringLiteral("2.1.0.0")}, // missing numbers count as 0
        {"7", QStringLiteral("7.0.0.0")},
        {"01.002", QStringLiteral("1.2.0.0")},
        {"65535.65535.65535.65535", QStringLiteral("65535.65535.65535.65535")},
        {"65536.0.0.0", notRecognized}, // a number is 16 bits
        {"1.2.3.4.5", notRecognized},
        {"", notRecognized},
        {"1..2", notRecognized},
        {"1.2a", notRecognized},
        {" 1.2", notRecognized},
        {"+1.2", notRecognized},
        {"1.2-beta", notRecognized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatExeVersion(QString::fromLatin1(c.version)), c.expected) << c.version;
}

TEST(ExeVersionTest, TheBuildGivesARecognizedVersion)
{
    // Matches four dot-separated digit groups and does not check the 16-bit range that
    // FormatExeVersion enforces.
    static const QRegularExpression fourNumbers(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    EXPECT_TRUE(fourNumbers.match(GetExeVersion()).hasMatch()) << GetExeVersion().toStdString();
}

namespace {

// findChild searches all descendants by object name and returns nullptr when no child has that
// name.
QLabel* Label(const QWidget* box, const char* name)
{
    return box->findChild<QLabel*>(QLatin1String(name));
}

// A label shows its whole text when it is at least as large as it asks to be.
void ExpectWhole(const QLabel* label)
{
    ASSERT_NE(label, nullptr);
    // A word-wrapped label can fit any width, so only its height is measured against the height it
    // needs at its current width. A single-line label must reach its minimum size hint in both
    // directions.
    EXPECT_GE(label->width(), label->wordWrap() ? 1 : label->minimumSizeHint().width())
        << label->objectName().toStdString();
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
    EXPECT_GE(label->height(), needed) << label->objectName().toStdString();
}

} // namespace

TEST(AboutBoxTest, ShowsNameVersionPurposeAndTheMaintainersAddressWhole)
{
    TAboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(Label(&box, "ProductName")->text(), QStringLiteral("Таксомер"));
    EXPECT_EQ(Label(&box, "Version")->text(), QStringLiteral("Версия: ") + GetExeVersion());
    EXPECT_EQ(Label(&box, "Comments")->text(),
              QStringLiteral("Программа расчета и учета доначислений таксовой стоимости"));
    EXPECT_TRUE(Label(&box, "Comments")->wordWrap());
    // The address is the one the package names as its maintainer's, set in one place of the build.
    EXPECT_TRUE(ProgramContactAddress().contains(QLatin1Char('@'))) << ProgramContactAddress().toStdString();
    EXPECT_EQ(Label(&box, "EmailL")->text(), QStringLiteral("Электронная почта: ") + ProgramContactAddress());
    EXPECT_EQ(Label(&box, "EmailL")->textFormat(), Qt::PlainText);
    const QPixmap icon = Label(&box, "ProgramIcon")->pixmap();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64));
    for (const char* name : {"ProductName", "Version", "Comments", "EmailL"})
        ExpectWhole(Label(&box, name));

    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK")); // Latin letters
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(box.focusWidget(), ok);
    // Lower bounds, because fonts can make the box larger. Equal minimum and maximum sizes mean
    // the user cannot resize it.
    EXPECT_GE(box.width(), 298);
    EXPECT_GE(box.height(), 267);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    box.close();
}

TEST(AboutBoxTest, ShowsModallyUntilOk)
{
    bool wasAboutBox = false;
    // The handler runs once the next dialog is shown. Return presses the default button, which the
    // first test shows is OK.
    AnswerNextDialog([&](QDialog* dialog) {
        wasAboutBox = dialog->windowTitle() == QStringLiteral("О программе");
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    ShowAboutBox();
    EXPECT_TRUE(wasAboutBox);
    // When ShowAboutBox returns, no modal window is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
