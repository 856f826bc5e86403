// Whether a file to be written is one of the files a command reads: by the file itself, whatever
// the name that leads to it.
#include "platform/text/SameFile.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace stumpex;
using stumpex::test::TempFolder;
using namespace Qt::StringLiterals;

TEST(SameFile, OneFileUnderEveryNameThatLeadsToItAndNoOther)
{
    TempFolder temp;
    const QString document = temp.Write(u"Акт.csv"_s, "STX1 document");
    const QString twin = temp.Write(u"Акт копия.csv"_s, "STX1 document"); // the same bytes, another file
    const QString unrelated = temp.Write(u"другой.stx"_s, "STX1 another document");
    const QString soft = temp.Path(u"ссылка.xlsx"_s);
    ASSERT_TRUE(QFile::link(document, soft));
    const QString chain = temp.Path(u"ссылка на ссылку.pdf"_s);
    ASSERT_TRUE(QFile::link(soft, chain));
    const QString hard = temp.Path(u"жесткая.xls"_s);
    ASSERT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(hard).constData()), 0);
    const QString roundabout = temp.Path(u"папка/../Акт.csv"_s);
    ASSERT_TRUE(QDir().mkpath(temp.Path(u"папка"_s)));
    const QString missing = temp.Path(u"нет такого.csv"_s);
    const QString broken = temp.Path(u"оборвана.csv"_s);
    ASSERT_TRUE(QFile::link(missing, broken));

    const struct
    {
        QString output;
        bool same;
    } cases[] = {
        {document, true}, {soft, true}, {chain, true}, {hard, true}, {roundabout, true},
        {twin, false},    {missing, false}, {broken, false}, {temp.Path(u"папка"_s), false}, {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSameFile(c.output, document), c.same) << c.output.toStdString();
        EXPECT_EQ(IsSameFile(document, c.output), c.same) << c.output.toStdString();
        bool refused = false;
        try {
            RefuseOutputThatIsInput(c.output, {unrelated, document});
        } catch (const Error& error) {
            refused = true;
            EXPECT_EQ(error.Message(), u"Файл «%1» нельзя записать: это тот же файл, что и исходный «%2». Выберите "
                                       u"другое имя."_s.arg(c.output, document));
        }
        EXPECT_EQ(refused, c.same) << c.output.toStdString();
    }
    // Two names that lead to nothing are not one file.
    EXPECT_FALSE(IsSameFile(missing, missing));
    EXPECT_FALSE(IsSameFile(broken, missing));
    EXPECT_NO_THROW(RefuseOutputThatIsInput(missing, {missing, broken}));
    EXPECT_NO_THROW(RefuseOutputThatIsInput(document, {}));
}
