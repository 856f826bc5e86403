/*
 * Tests that ShowHelp opens a help window only for an existing file, and checks the help files
 * that ship with the program. HelpWindows finds every visible top-level widget named "HelpWindow",
 * and the tests count and reach the viewer through it. The fixture writes a two-page help into a
 * temporary folder. TearDown closes any window left open and runs the pending deletions, so each
 * test starts with none. ShippedHelpTest reads the real help folder, walks it breadth-first from
 * index.html by its links, and loads each page into a QTextBrowser.
 */
#include "ui/HelpViewer.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace stumpex;
using stumpex::test::MessageRecorder;
using stumpex::test::TempFolder;
using stumpex::test::Utf8;

namespace {

QList<QMainWindow*> HelpWindows()
{
    QList<QMainWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only visible windows count, so a window that is closed but not yet deleted is not found.
        // qobject_cast gives null for a widget with this name that is not a QMainWindow.
        if (widget->objectName() == QStringLiteral("HelpWindow") && widget->isVisible())
            windows.append(qobject_cast<QMainWindow*>(widget));
    }
    return windows;
}

class HelpViewerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QMainWindow* window : HelpWindows())
            window->close();
        // Delivers the queued deletions, so closed windows are destroyed before the next test
        // rather than lingering among the top-level widgets.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the linked page before the index and returns the index path. Both files sit in help/,
    // so the relative href "page.html" resolves.
    QString WriteHelp() const
    {
        FTemp.Write(
            QStringLiteral("help/page.html"),
            Utf8(QStringLiteral("<html><head><title>Страница</title></head><body><p>Вторая страница</p>"
                                "</body></html>")));
        return FTemp.Write(QStringLiteral("help/index.html"),
                           Utf8(QStringLiteral("<html><head><title>Справка</title></head><body><p>Начало</p>"
                                               "<p><a href=\"page.html\">дальше</a></p></body></html>")));
    }

    TempFolder FTemp;
};

} // namespace

TEST_F(HelpViewerTest, AMissingHelpFileIsReportedAndNoWindowOpens)
{
    // Three cases: a file never written, an empty path, and the temporary folder itself, which
    // exists but is a directory.
    for (const QString& path : {FTemp.Path(QStringLiteral("help/index.html")), QString(), FTemp.Path()}) {
        // The recorder is made anew for each path, so each case must produce exactly one message
        // of its own.
        MessageRecorder messages;
        ShowHelp(nullptr, path);
        ASSERT_EQ(messages.Requests().size(), 1u) << path.toStdString();
        EXPECT_EQ(messages.Requests()[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(messages.Requests()[0].text.startsWith(QStringLiteral("Файл справки не найден")));
        EXPECT_TRUE(messages.Requests()[0].text.contains(path));
        EXPECT_TRUE(HelpWindows().isEmpty());
    }
}

TEST_F(HelpViewerTest, ShowsTheHelpInOneWindowThatDoesNotBlock)
{
    const QString index = WriteHelp();
    QMainWindow owner;
    owner.show();
    MessageRecorder messages;

    ShowHelp(&owner, index);
    ASSERT_EQ(HelpWindows().size(), 1);
    QMainWindow* window = HelpWindows().front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Справка — Таксомер"));
    EXPECT_FALSE(window->isModal());
    // No modal widget is active, so the help does not block the owner window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(index));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Начало")));

    // Asking again brings the same window forward.
    ShowHelp(&owner, index);
    // Still one window, and the same pointer as before.
    EXPECT_EQ(HelpWindows(), QList<QMainWindow*>({window}));
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(HelpViewerTest, OpensWhollyOnTheScreenAndClosesWithEsc)
{
    const QString index = WriteHelp();
    QMainWindow owner;
    owner.show();
    ShowHelp(&owner, index);
    ASSERT_EQ(HelpWindows().size(), 1);
    QMainWindow* window = HelpWindows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Checked only once the window is exposed, since its final geometry is set on showing.
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->geometry()));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpViewerTest, BackReturnsFromAFollowedLinkAndContentsGoesToTheStart)
{
    const QString index = WriteHelp();
    ShowHelp(nullptr, index);
    ASSERT_EQ(HelpWindows().size(), 1);
    QMainWindow* window = HelpWindows().front();
    auto* browser = window->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    QAction* back = nullptr;
    QAction* contents = nullptr;
    // The actions have no object names, so they are found by their visible text.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Назад"))
            back = action;
        if (action->text() == QStringLiteral("Содержание"))
            contents = action;
    }
    ASSERT_NE(back, nullptr);
    ASSERT_NE(contents, nullptr);
    // Back starts disabled because the browser has no history yet.
    EXPECT_FALSE(back->isEnabled());

    browser->setSource(QUrl::fromLocalFile(FTemp.Path(QStringLiteral("help/page.html"))));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Вторая страница")));
    EXPECT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Начало")));

    // Contents returns to the index even from another page, not only by going back.
    browser->setSource(QUrl::fromLocalFile(FTemp.Path(QStringLiteral("help/page.html"))));
    contents->trigger();
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(index));
}

TEST_F(HelpViewerTest, AClosedWindowIsMadeAgain)
{
    const QString index = WriteHelp();
    ShowHelp(nullptr, index);
    ASSERT_EQ(HelpWindows().size(), 1);
    // QPointer nulls itself when the window is deleted, which is how the test sees that closing
    // frees it.
    QPointer<QMainWindow> first = HelpWindows().front();
    first->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // closing frees it

    ShowHelp(nullptr, index);
    EXPECT_EQ(HelpWindows().size(), 1);
}

// The help that ships with the program: every page reachable from the contents, every link and
// anchor pointing at something that exists, nothing outside the help folder.
class ShippedHelpTest : public ::testing::Test
{
protected:
    static QDir HelpDir()
    {
        // The help as it ships: beside the program.
        return QDir(QStringLiteral(STUMPEX_PROGRAM_DIR "/help"));
    }

    // Returns an empty string for a missing or unreadable file and for bytes that are not valid
    // UTF-8. The ASSERT at the caller therefore catches all three cases.
    static QString Page(const QString& name)
    {
        QFile file(HelpDir().filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(file.readAll());
        return decoder.hasError() ? QString() : text;
    }

    // A plain text search: anchor "restore" matches either id="restore" or name="restore" anywhere
    // in the page.
    static bool HasAnchor(const QString& page, const QString& anchor)
    {
        return page.contains(QStringLiteral("id=\"%1\"").arg(anchor)) ||
               page.contains(QStringLiteral("name=\"%1\"").arg(anchor));
    }
};

TEST_F(ShippedHelpTest, PagesAreLinkedTogetherAndStayInsideTheHelp)
{
    ASSERT_TRUE(HelpDir().exists(QStringLiteral("index.html"))) << HelpDir().path().toStdString();
    // Captures the quoted value of any href or src. For example, href="page.html#a" captures
    // "page.html#a".
    static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    // reached is the visited set and toVisit is the queue. The index is seeded into both so it is
    // never queued twice.
    QSet<QString> reached{QStringLiteral("index.html")};
    QStringList toVisit{QStringLiteral("index.html")};
    while (!toVisit.isEmpty()) {
        const QString name = toVisit.takeFirst();
        const QString page = Page(name);
        ASSERT_FALSE(page.isEmpty()) << name.toStdString() << ": missing, empty or not UTF-8";
        EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << name.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("<title>"))) << name.toStdString();
        for (const QRegularExpressionMatch& match : reference.globalMatch(page)) {
            const QString target = match.captured(1);
            // A colon rules out schemes such as "http:", a leading slash rules out absolute paths,
            // and ".." rules out climbing out of the folder.
            EXPECT_FALSE(target.contains(QLatin1Char(':')) || target.startsWith(QLatin1Char('/')) ||
                         target.contains(QStringLiteral("..")))
                << name.toStdString() << " links outside the help: " << target.toStdString();
            // The link splits at the first '#'. "page.html#top" gives file "page.html" and anchor
            // "top"; "#top" gives an empty file, so the current page is the target.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString targetName = file.isEmpty() ? name : file;
            ASSERT_TRUE(HelpDir().exists(targetName)) << name.toStdString() << " → " << target.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(HasAnchor(Page(targetName), anchor))
                    << name.toStdString() << " → " << target.toStdString();
            }
            // Only .html targets are walked. Style sheets and images are only checked to exist.
            if (targetName.endsWith(QStringLiteral(".html")) && !reached.contains(targetName)) {
                reached.insert(targetName);
                toVisit.append(targetName);
            }
        }
    }
    // Any .html file in the folder that the walk never reached fails here, so no page is orphaned.
    const QStringList pages = HelpDir().entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString& page : pages)
        EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is not reachable from the contents";
}

TEST_F(ShippedHelpTest, EveryPageShowsInTheHelpWindowWithItsStyle)
{
    // Each page gets a fresh browser, so nothing from the previous page's loading carries over.
    for (const QString& name : HelpDir().entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(HelpDir().absoluteFilePath(name)));
        EXPECT_FALSE(browser.documentTitle().isEmpty()) << name.toStdString();
        // More than 200 characters of text, so a page with only a title fails.
        EXPECT_GT(browser.toPlainText().size(), 200) << name.toStdString();
        // The headings take their colour from style.css: the style sheet was found and read.
        EXPECT_TRUE(browser.toHtml().contains(QStringLiteral("#2e5d2e"))) << name.toStdString();
    }
}

// The contents name every page of the help, once, and the topics a user of an office asks about
// each have their page among them.
TEST_F(ShippedHelpTest, TheContentsLeadToEveryPageAndEveryTopic)
{
    const QString index = Page(QStringLiteral("index.html"));
    // The contents are taken from the h2 with id "contents" up to the first "</ol>" after it.
    const qsizetype start = index.indexOf(QStringLiteral("<h2 id=\"contents\">"));
    ASSERT_GE(start, 0);
    const qsizetype end = index.indexOf(QStringLiteral("</ol>"), start);
    ASSERT_GT(end, start);
    const QString contents = index.mid(start, end - start);
    // The pattern excludes '#', so a link into a section is not counted as a contents entry; only
    // whole-page links are.
    static const QRegularExpression entry(QStringLiteral("<li><a href=\"([^\"#]+)\">"));
    QStringList listed;
    for (const QRegularExpressionMatch& match : entry.globalMatch(contents))
        listed.append(match.captured(1));
    QStringList pages = HelpDir().entryList({QStringLiteral("*.html")}, QDir::Files);
    pages.removeAll(QStringLiteral("index.html"));
    QStringList sortedListed = listed;
    sortedListed.sort();
    pages.sort();
    // The sorted lists are equal only if every page but the index is listed exactly once, since a
    // duplicate entry would make the listed list longer.
    EXPECT_EQ(sortedListed, pages) << "the contents list each page but the start once";

    // Each topic gives the page it belongs to, the anchor that page must carry, and literal text
    // the page must contain.
    const struct
    {
        const char* page;
        const char* anchor;
        const char* words;
    } topics[] = {
        {"summary.html", "gather", "Файл → Сводная ведомость ..."},
        {"summary.html", "export", "stumpex-cli summary"},
        {"sharing.html", "read-only", "Только чтение"},
        {"sharing.html", "save-check", "Перезаписать"},
        {"recovery.html", "restore", "Позже"},
        {"recovery.html", "copies", "~/.local/share/Stumpex/recovery/"},
        {"office.html", "next-year", "sudo stumpex-cli taxes add --system"},
        {"office.html", "settings", "/etc/xdg/Stumpex/Stumpex.ini"},
    };
    for (const auto& topic : topics) {
        const QString name = QString::fromUtf8(topic.page);
        // Names the page in any failure message from this iteration.
        SCOPED_TRACE(topic.page);
        EXPECT_TRUE(listed.contains(name));
        const QString page = Page(name);
        EXPECT_TRUE(HasAnchor(page, QString::fromUtf8(topic.anchor))) << topic.anchor;
        EXPECT_TRUE(page.contains(QString::fromUtf8(topic.words))) << topic.words;
    }
}
