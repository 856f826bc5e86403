/*
 * Checks the binary document format that TStreamCutFile writes and reads for the cuts table and
 * the lines table linked to it. Each test fills a TDMCuts document, through the model or by
 * writing rows straight into the tables, then either compares the saved bytes or reads them back
 * into an emptied document. Hand-built files come from the Document, CutRecord, LineRecord and
 * StxBytes helpers, so versions, flags, counts and damage can be set byte by byte. The fixture
 * pins today's date, gives each test a temporary folder, and sends every load through a file named
 * doc.stx, so error messages name a known path. The tests cover version-one defaults, text
 * encodings, damaged and truncated files, progress reports, snapshots written on another thread,
 * and saves that fail part-way.
 */
#include "data/DataStore.h"
#include "data/DocumentWriter.h"

#include "DocumentTestSupport.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "platform/text/WorkProgress.h"
#include "platform/values/Error.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace stumpex;
using namespace stumpex::test;
using namespace Qt::StringLiterals;

namespace {

namespace C = CutsColumn;
namespace S = SpicesColumn;

// Members are built in declaration order and destroyed in reverse, so the fixed date and the
// temporary folder both outlive Doc.
class DataStoreTest : public ::testing::Test
{
protected:
    // The fixture pins this date as today. Version-one reads compare calculation dates against it
    // to choose each cut's inspection date.
    inline static const QDate Day{2024, 3, 15};

    // These are the two tables every TStreamCutFile here is built on: the document's cuts, and the
    // lines shown for the current cut.
    DataTable& CutsTable() { return Doc.CutsTable(); }
    DataTable& Lines() { return Doc.DMCutsSpices().Spices(); }

    // Writes the whole document to memory under the name «память», which is the name a write error
    // would report, and returns the bytes.
    QByteArray Save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TStreamCutFile(CutsTable(), Lines()).SaveToDevice(buffer, u"память"_s);
        return buffer.data();
    }
    // Reads the bytes as the file "doc.stx" into the emptied document; returns the reader.
    TStreamCutFile Load(const QByteArray& bytes)
    {
        // NewFile empties both tables first, so rows from an earlier load in the same test never
        // mix with the rows just read.
        Doc.NewFile();
        TStreamCutFile reader(CutsTable(), Lines());
        // The bytes go through a real file, so the file-reading path is the one exercised, and
        // errors name FTemp's doc.stx.
        reader.LoadFile(FTemp.Write(u"doc.stx"_s, bytes));
        return reader;
    }
    // The message of the error the bytes end with.
    QString LoadError(const QByteArray& bytes)
    {
        // An empty result means the load finished without an error. Callers test success with
        // isEmpty().
        try {
            Load(bytes);
        } catch (const Error& error) {
            return error.Message();
        }
        return QString();
    }

    // Holds the date the code takes as today at Day for the whole test.
    FixedToday FToday{Day};
    TempFolder FTemp;
    TDMCuts Doc;
};

// An empty version-2 document is only its framing: a 32-byte header, then for each table a
// four-byte marker and a zero int32 count, so 32 + 8 + 8 = 48. The header holds the magic at 0, a
// reserved int32 at 4, the version 2 at 8 (low byte first) and 20 reserved bytes at 12.
TEST_F(DataStoreTest, AnEmptyDocumentIsFortyEightBytes)
{
    Doc.NewFile();
    const QByteArray expected = QByteArray::fromHex("53545831"
                                                    "00000000"
                                                    "02000000"
                                                    "0000000000000000000000000000000000000000"
                                                    "54424C31"
                                                    "00000000"
                                                    "54424C32"
                                                    "00000000");
    EXPECT_EQ(Save(), expected);
}

// A cut whose eleven texts are all empty, with the given lines.
template <typename... Lines> TCut EmptyTextCut(Lines... lines)
{
    // Clears the compartment, stand, cut, ticket number and customer. The other six texts stay as
    // a new TCut has them, and the size checks below rely on them being empty. The fold expression
    // adds each argument as a line in argument order, so EmptyTextCut() gives a cut with no lines.
    TCut cut;
    cut.Location().SetCompartment({});
    cut.Location().SetStand({});
    cut.Location().SetCut({});
    cut.Ticket().SetNumber({});
    cut.Ticket().SetCustomer({});
    (cut.AddItem(std::move(lines)), ...);
    return cut;
}

TEST_F(DataStoreTest, RecordsTakeTheirSizes)
{
    Doc.NewFile();
    Doc.AddCut(EmptyTextCut());
    EXPECT_EQ(Save().size(), 48 + 198);

    Doc.NewFile();
    Doc.AddCut(EmptyTextCut(Line(QString(), 1, 2, 3)));
    EXPECT_EQ(Save().size(), 48 + 198 + 93);

    auto valued = Line(QString(), 1, 2, 3);
    Value(*valued, 1, 1, 1, 1, 1);
    Doc.NewFile();
    Doc.AddCut(EmptyTextCut(std::move(valued)));
    EXPECT_EQ(Save().size(), 48 + 198 + 173);

    // Version 1: a cut with empty texts is 128 bytes and a nameless line 60, and a file built of
    // exactly those reads without a damage.
    CutRecord empty;
    // In version 1 a cut is 198 - 128 = 70 bytes shorter. That equals the 38 bytes of
    // characteristics plus the 32 bytes that follow the note in
    // StringsAreReadByTheirByteOrderMark. A line is 93 - 60 = 33 bytes shorter.
    for (QString* text :
         {&empty.Compartment, &empty.Stand, &empty.Cut, &empty.TicketNumber, &empty.Customer, &empty.GPLHO,
          &empty.Forestry, &empty.SubForestry, &empty.Position, &empty.Person, &empty.Note})
        text->clear();
    LineRecord nameless;
    nameless.Spices.clear();
    const QByteArray old = Document(1, {empty}, {nameless});
    EXPECT_EQ(old.size(), 48 + 128 + 60);
    // Load throws on any damage, so getting exactly one line back shows the reader stepped through
    // the records by their version-1 sizes.
    Load(old);
    EXPECT_EQ(AllRows(Lines()).size(), 1u);
    // The same two records written as version 2 take the sizes measured above.
    EXPECT_EQ(Document(2, {empty}, {nameless}).size(), 48 + 198 + 93);
}

// The saved document must equal, byte for byte, one built field by field with Document. Comparing
// hex lets a mismatch show where it starts.
TEST_F(DataStoreTest, TheWriterFollowsTheLayoutValueByValue)
{
    auto pine = Line(u"Сосна"_s, 100, 120, 5000);
    auto oak = Line(u"Дуб"_s, 3, 6, 10, 101400);
    Value(*oak, 10, 20, 30, 40, 5.5);
    TCut cut = CutWith(std::move(pine), std::move(oak));
    cut.SetCalcDate(QDate(2024, 1, 11));
    cut.SetNote(u"Примечание"_s);
    cut.Location().SetStand(u"7"_s);
    cut.Location().SetCut(u"3"_s);
    cut.Ticket().SetNumber(u"45"_s);
    cut.Ticket().SetIssueDate(QDate(2024, 1, 10));
    cut.Ticket().SetYear(2023);
    TInfo& info = cut.Info();
    info.SetCutKind(5);
    info.SetForestCategory(2);
    info.SetForestType(9);
    info.SetAge(95);
    info.SetTaxesRank(3);
    info.SetHardAccessed(true);
    info.SetInspectionDate(QDate(2024, 1, 12));
    info.SetBuilding(true);
    info.SetDiscount(12.5);
    info.SetUserCoefficient(1.25);
    info.SetMainSpices(101400);
    Doc.NewFile();
    Doc.AddCut(cut);

    // The cut's totals are the sums of its lines: allowed 100 + 3 = 103, actual 120 + 6 = 126,
    // over 126 - 103 = 23.
    CutRecord expectedCut;
    expectedCut.Allowed = 103.0;
    expectedCut.Actual = 126.0;
    expectedCut.Over = 23.0;
    expectedCut.ToPay = 10000000 + 99999;
    LineRecord expectedOak;
    expectedOak.Spices = u"Дуб"_s;
    expectedOak.SpicesID = 101400;
    expectedOak.Allowed = 3;
    expectedOak.Actual = 6;
    expectedOak.Over = 3;
    // Money is written scaled: a cost of 10 appears as 100000. The average is 100000 / 3 truncated
    // to 33333, and the cost to pay is 33333 × 3 over = 99999.
    expectedOak.Cost = 100000;
    expectedOak.CostAverage = 33333;
    expectedOak.CostToPay = 99999;
    expectedOak.HasValue = 1;
    expectedOak.Taxes[0] = 151100;
    expectedOak.Taxes[1] = 122200;
    expectedOak.Taxes[2] = 93300;
    expectedOak.Taxes[3] = 24400;
    expectedOak.Taxes[4] = 15500;
    const LineRecord expectedPine; // by name: "Дуб" before "Сосна"
    EXPECT_EQ(Save().toHex(), Document(2, {expectedCut}, {expectedOak, expectedPine}).toHex());
}

// Every field gets an extreme or unusual value, so the round trip checks each column, not only
// those the model fills. A second save of what was read must also reproduce the first file
// exactly.
TEST_F(DataStoreTest, ARoundTripGivesTheSameRowsInBothTables)
{
    // Rows straight into the tables, so that every field holds a value of its own, also values
    // the model would never produce.
    Doc.NewFile();
    RowValues cut = CutsTable().NewRow();
    // The three cut IDs are deliberately out of order (7, 3, 12), to show that the file keeps the
    // table's row order.
    for (std::int32_t id : {7, 3, 12}) {
        cut.Set(C::ID, id);
        cut.Set(C::GPLHOID, id + 1);
        cut.Set(C::ForestryID, -id);
        cut.Set(C::SubForestryID, std::numeric_limits<std::int32_t>::max());
        cut.Set(C::Compartment, u"Кв. %1"_s.arg(id));
        cut.Set(C::Stand, u"Выдел «Ёлки»"_s);
        cut.Set(C::Cut, u"л.%1"_s.arg(id));
        cut.Set(C::TicketNumber, u"№ 0017"_s);
        // In the file's day count, 1899-12-29 is day -1, so this stores a negative date.
        cut.Set(C::TicketDate, QDate(1899, 12, 29));
        cut.Set(C::Year, 2022);
        cut.Set(C::CalcDate, QDate(2024, 1, 10));
        cut.Set(C::Customer, u"ЗАО \"Древ\"; 100%"_s);
        cut.Set(C::Allowed, 0.1 + 0.2);
        cut.Set(C::Actual, 1e300);
        // The sign of -0.0 is checked separately below, because EXPECT_EQ treats -0.0 and 0.0 as
        // equal.
        cut.Set(C::Over, -0.0);
        cut.Set(C::Cost, Money::FromUnits(-5000));
        cut.Set(C::AverageCost, Money::Max());
        cut.Set(C::ToPay, Money::Min());
        cut.Set(C::GPLHO, u"Брестское"_s);
        cut.Set(C::Forestry, u"Пинский"_s);
        cut.Set(C::SubForestry, QString());
        cut.Set(C::Position, u"Лесничий"_s);
        cut.Set(C::Person, u"Иванов И. И."_s);
        cut.Set(C::Note, u"строка 1\r\nстрока 2\tконец"_s);
        cut.Set(C::CutKind, 38);
        cut.Set(C::ForestCategory, 0);
        cut.Set(C::ForestType, 31);
        cut.Set(C::Age, 1000);
        cut.Set(C::TaxesRank, 5);
        cut.Set(C::HardAccessed, id == 3);
        cut.Set(C::Polluted, id != 3);
        cut.Set(C::InspectionDate, QDate(2100, 2, 28));
        cut.Set(C::Building, true);
        cut.Set(C::Discount, 49.9);
        cut.Set(C::UserCoefficient, 2.5e-7);
        cut.Set(C::MainSpices, 999999);
        CutsTable().Append(cut);
    }
    auto add = [this](std::int32_t cutID, const QString& name, bool valued) {
        // Line quantities scale with the cut ID, so a line attached to the wrong cut would not
        // compare equal.
        auto line = Line(name, 1.5 * cutID, 2.25 * cutID, 1234.5678);
        if (valued)
            Value(*line, 0.1, 0.2, 0.3, 0.4, 0.5);
        Doc.DMCutsSpices().AddSpices(cutID, *line);
    };
    add(12, u"Сосна"_s, true);
    add(3, u"Берёза"_s, false);
    add(12, u"Граб"_s, false);
    add(7, u"Ель"_s, true);

    const std::vector<RowValues> cuts = AllRows(CutsTable());
    const std::vector<RowValues> lines = AllRows(Lines());
    const QByteArray first = Save();

    TDMCuts other;
    other.NewFile();
    TStreamCutFile reader(other.CutsTable(), other.DMCutsSpices().Spices());
    // LoadFromBytes reads from memory without a file. Version reports the number found in the
    // header.
    reader.LoadFromBytes(first, u"память"_s);
    EXPECT_EQ(reader.Version(), 2);
    const std::vector<RowValues> cutsBack = AllRows(other.CutsTable());
    const std::vector<RowValues> linesBack = AllRows(other.DMCutsSpices().Spices());
    ASSERT_EQ(cutsBack.size(), cuts.size());
    ASSERT_EQ(linesBack.size(), lines.size());
    for (std::size_t row = 0; row < cuts.size(); ++row)
        for (int field = 0; field < C::Count; ++field)
            EXPECT_EQ(cutsBack[row].Value(field), cuts[row].Value(field))
                << "cut " << row << " field " << field;
    for (std::size_t row = 0; row < lines.size(); ++row)
        for (int field = 0; field < S::Count; ++field)
            EXPECT_EQ(linesBack[row].Value(field), lines[row].Value(field))
                << "line " << row << " field " << field;
    // Only the sign bit separates -0.0 from 0.0, and the loop's equality above cannot see it.
    EXPECT_TRUE(std::signbit(std::get<double>(cutsBack[0].Value(C::Over))));

    // The cuts keep the file's order; the lines come by cut and then by name.
    EXPECT_EQ(std::get<std::int32_t>(cutsBack[0].Value(C::ID)), 7);
    // Ordered by cut ID, the lines are 3 Берёза, 7 Ель, 12 Граб, 12 Сосна, so Граб is third.
    EXPECT_EQ(std::get<QString>(linesBack[2].Value(S::Spices)), u"Граб");

    // Written again, the file is the same to the byte.
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    TStreamCutFile(other.CutsTable(), other.DMCutsSpices().Spices()).SaveToDevice(again, u"память"_s);
    EXPECT_EQ(again.data(), first);
}

// Texts are taken from a file by their bytes, and bytes met lately in a field are decoded once:
// texts of one length that differ only in the middle, repeated, long, empty and mixed in every
// field and in many rows read back each as it was written.
TEST_F(DataStoreTest, TextsThatLookAlikeReadBackEachAsWritten)
{
    // The ten texts include repeats and several of one length that differ in a single middle
    // letter. A decode cache keyed too loosely would therefore return a neighbour's text.
    const QString head = u"Лесничество "_s;
    const QString tail = u" участок Ёлки"_s;
    const std::vector<QString> texts = {head + u"А"_s + tail, head + u"Б"_s + tail, u"Кв. 1"_s, QString(),
                                        head + u"В"_s + tail, u"Кв. 2"_s, u"я"_s, QString(200, u'ж'),
                                        QString(200, u'ж') + u"ы"_s, u"Кв. 1"_s};
    Doc.NewFile();
    RowValues cut = CutsTable().NewRow();
    const int textFields[] = {C::Compartment, C::Stand, C::Cut, C::TicketNumber, C::Customer, C::GPLHO,
                              C::Forestry, C::SubForestry, C::Position, C::Person, C::Note};
    for (std::int32_t id = 1; id <= 300; ++id) {
        cut.Clear();
        cut.Set(C::ID, id);
        for (std::size_t f = 0; f < std::size(textFields); ++f)
            cut.Set(textFields[f], texts[(static_cast<std::size_t>(id) * (f + 1) + f) % texts.size()]);
        CutsTable().Append(cut);
        // Each cut gets one line named after one of the texts, cut to its first 20 characters.
        auto line = Line(texts[static_cast<std::size_t>(id) % texts.size()].left(20), 1, 2, 3);
        Doc.DMCutsSpices().AddSpices(id, *line);
    }
    const std::vector<RowValues> cuts = AllRows(CutsTable());
    const std::vector<RowValues> lines = AllRows(Lines());
    const QByteArray saved = Save();

    Load(saved);
    const std::vector<RowValues> cutsBack = AllRows(CutsTable());
    const std::vector<RowValues> linesBack = AllRows(Lines());
    ASSERT_EQ(cutsBack.size(), cuts.size());
    ASSERT_EQ(linesBack.size(), lines.size());
    for (std::size_t row = 0; row < cuts.size(); ++row)
        for (const int field : textFields)
            ASSERT_EQ(cutsBack[row].Value(field), cuts[row].Value(field)) << "cut " << row << " field " << field;
    for (std::size_t row = 0; row < lines.size(); ++row)
        ASSERT_EQ(linesBack[row].Value(S::Spices), lines[row].Value(S::Spices)) << "line " << row;
    // Saving what was read must give the original bytes again.
    EXPECT_EQ(Save(), saved);
}

// Save walks both tables, but afterwards the cursor must be back on the second cut, ID 2. Its two
// lines, Бук and Вяз, give the RecordCount of 2. The lines' master link must be restored and
// controls re-enabled.
TEST_F(DataStoreTest, SavingLeavesTheCurrentCutAndTheLinkAsTheyWere)
{
    Doc.NewFile();
    Doc.AddCut(CutWith(Line(u"Ель"_s, 1, 1, 1)));
    Doc.AddCut(CutWith(Line(u"Бук"_s, 1, 1, 1), Line(u"Вяз"_s, 1, 1, 1)));
    Doc.AddCut(CutWith(Line(u"Ива"_s, 1, 1, 1)));
    TableCursor& cuts = CutsTable().Cursor();
    cuts.First();
    cuts.Next();
    Lines().Cursor().Last();

    Save();
    EXPECT_EQ(cuts.AsInteger(C::ID), 2);
    EXPECT_EQ(Lines().Master(), &cuts);
    EXPECT_EQ(Lines().Cursor().RecordCount(), 2);
    EXPECT_FALSE(CutsTable().ControlsDisabled());
    EXPECT_FALSE(Lines().ControlsDisabled());
}

// A snapshot is written on a thread of its own while the document goes on: cuts edited, deleted
// and added, the document emptied and filled again, the document gone. The bytes are those a save
// at the moment of the snapshot wrote, and taking it leaves the current cut and the link alone.
TEST_F(DataStoreTest, ASnapshotWritesTheDocumentAsItStoodWhileTheDocumentGoesOn)
{
    // There are three runs: while the snapshot is written, the document is either edited, emptied
    // and refilled, or destroyed outright.
    for (const char* meanwhile : {"edited", "emptied and filled again", "gone"}) {
        SCOPED_TRACE(meanwhile);
        auto document = std::make_unique<TDMCuts>();
        document->NewFile();
        for (int i = 0; i < 300; ++i) {
            auto line = Line(u"Сосна %1"_s.arg(i % 7), 1.5 * i, 2.25, 1234.5678);
            if (i % 3 == 0)
                Value(*line, 0.1, 0.2, 0.3, 0.4, 0.5);
            TCut cut = CutWith(std::move(line), Line(u"Берёза"_s, i, 1, 2));
            cut.Ticket().SetCustomer(u"Заказчик № %1"_s.arg(i));
            document->AddCut(cut);
        }
        DataTable& cuts = document->CutsTable();
        DataTable& lines = document->DMCutsSpices().Spices();
        // The cursor is put on row 5, to check that taking the snapshot leaves the current cut
        // where it was.
        cuts.Cursor().MoveTo(5);
        const std::int32_t current = cuts.Cursor().AsInteger(C::ID);
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        // This plain save, taken just before the snapshot with nothing changed in between, gives
        // the reference bytes.
        TStreamCutFile(cuts, lines).SaveToDevice(saved, u"память"_s);

        // The snapshot is taken on this thread, and only WriteDocument runs on the writer thread.
        // From here on, the bytes must not depend on the tables.
        DocumentSnapshot snapshot = TStreamCutFile(cuts, lines).Snapshot();
        EXPECT_EQ(cuts.Cursor().AsInteger(C::ID), current);
        EXPECT_EQ(lines.Master(), &cuts.Cursor());
        EXPECT_EQ(lines.Cursor().RecordCount(), 2);
        EXPECT_FALSE(cuts.ControlsDisabled() || lines.ControlsDisabled());

        QBuffer written;
        written.open(QIODevice::WriteOnly);
        std::thread writer([&] { WriteDocument(written, u"копия"_s, snapshot); });
        if (std::string(meanwhile) == "gone") {
            document.reset();
        } else {
            if (std::string(meanwhile) != "edited")
                document->NewFile();
            for (int i = 0; i < 2000; ++i) {
                // max(1, ...) keeps the modulo defined once the document has been emptied.
                cuts.Cursor().MoveTo(i % std::max(1, cuts.TotalCount()));
                // Every fourth step deletes and the next one edits the current cut; the rest add.
                // IsEmpty keeps delete and edit off an empty document.
                if (i % 4 == 0 && !document->IsEmpty()) {
                    document->DeleteCut();
                    continue;
                }
                TCut cut = CutWith(Line(u"Ель поздняя %1"_s.arg(i), 3, 4, 5));
                if (i % 4 == 1 && !document->IsEmpty())
                    document->EditCut(cut);
                else
                    document->AddCut(cut);
            }
        }
        // The thread is joined before comparing. Whatever happened meanwhile, the written bytes
        // must equal the earlier save.
        writer.join();
        EXPECT_EQ(written.data(), saved.data());
    }
}

// Windows-1251 texts whose first bytes equal a byte order mark must still be read as Windows-1251,
// not taken for marks.
TEST_F(DataStoreTest, TextsThatLookLikeAByteOrderMarkComeBackAsTheyWere)
{
    Doc.NewFile();
    TCut cut;
    cut.SetNote(u"яюшка"_s);               // FF FE in Windows-1251
    cut.Location().SetStand(u"юя"_s);      // FE FF
    cut.Ticket().SetCustomer(u"п»їООО"_s); // EF BB BF
    cut.SetPersonName(u"Юрий"_s);
    Doc.AddCut(cut);
    const QByteArray bytes = Save();
    // This confirms that texts are written in Windows-1251, so the three look-alikes above reach
    // the file as their mark-like bytes.
    EXPECT_TRUE(bytes.contains(EncodeWindows1251(u"Юрий")));
    Load(bytes);
    TCut back;
    ASSERT_TRUE(Doc.GetCut(back));
    EXPECT_EQ(back.Note(), u"яюшка");
    EXPECT_EQ(back.Location().Stand(), u"юя");
    EXPECT_EQ(back.Ticket().Customer(), u"п»їООО");
}

// The reader also accepts strings that begin with a UTF-8 or UTF-16 mark. Each case puts such raw
// bytes in place of the note of a hand-built version-2 record.
TEST_F(DataStoreTest, StringsAreReadByTheirByteOrderMark)
{
    const QString text = u"Лесхоз ✓"_s;
    // UTF-16 is built by hand from each QChar: the little-endian form writes the low byte first,
    // the big-endian form the high byte.
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar ch : text) {
        const char high = static_cast<char>(ch.unicode() >> 8), low = static_cast<char>(ch.unicode() & 0xFF);
        utf16le.append(low).append(high);
        utf16be.append(high).append(low);
    }
    struct Case
    {
        const char* name;
        QByteArray stored;
        QString read;
    };
    // The table holds what a document can carry: the check mark, which Windows-1251 lacks,
    // becomes "?" as it would for a text typed in, so the next save writes what the grid shows.
    const QString kept = u"Лесхоз ?"_s;
    // The utf8Cyrillic case decodes to characters that Windows-1251 has, so they come back
    // unchanged. markOnly, a mark with nothing after it, reads as an empty note.
    const Case cases[] = {
        {"utf8", "\xEF\xBB\xBF" + text.toUtf8(), kept},
        {"utf8Cyrillic", "\xEF\xBB\xBF" + u"Лесхоз «Бор»"_s.toUtf8(), u"Лесхоз «Бор»"_s},
        {"utf16le", utf16le, kept},
        {"utf16be", utf16be, kept},
        {"cp1251", EncodeWindows1251(u"Лесхоз"), u"Лесхоз"_s},
        {"markOnly", QByteArray("\xEF\xBB\xBF"), QString()},
    };
    for (const Case& c : cases) {
        StxBytes bytes;
        CutRecord record;
        bytes.Header(2).Raw("TBL1").Int32(1);
        // The note is the last string before the characteristics: put the raw bytes there.
        record.Note.clear();
        StxBytes recordBytes;
        record.AppendTo(recordBytes, 2);
        QByteArray raw = recordBytes.Bytes();
        // The empty note is just its four-byte length, and 38 + 32 = 70 bytes follow it. So it
        // starts 74 bytes before the end of the record, and those four bytes are swapped for the
        // case's string.
        const qsizetype noteAt = raw.size() - 38 - 32 - 4;
        raw.remove(noteAt, 4);
        StxBytes note;
        note.TextBytes(c.stored);
        raw.insert(noteAt, note.Bytes());
        // The file is: version-2 header, cuts marker, count 1, the patched record, then an empty
        // lines section.
        bytes.Raw(raw).Raw("TBL2").Int32(0);
        Load(bytes.Bytes());
        EXPECT_EQ(CutsTable().Cursor().AsText(C::Note), c.read) << c.name;
        // The field after the note still holds its default. This shows the reader consumed exactly
        // the substituted string's bytes and stayed aligned.
        EXPECT_EQ(CutsTable().Cursor().AsInteger(C::MainSpices), 101400) << c.name;
    }
}

// Version-1 records lack the characteristics, so the reader supplies fixed defaults. The
// inspection date is the calculation date if that is before today, otherwise today.
TEST_F(DataStoreTest, VersionOneIsReadWithTheDefaultsOfTheCharacteristics)
{
    CutRecord early; // calculated before today
    early.ID = 1;
    // Days gives the file's day number. The added 0.75 is a time of day, which the CalcDate check
    // shows is dropped.
    early.CalcDate = Days(QDate(2020, 3, 15)) + 0.75;
    CutRecord current;
    current.ID = 2;
    current.CalcDate = Days(Day);
    CutRecord later;
    later.ID = 3;
    later.CalcDate = Days(Day.addDays(5));
    Load(Document(1, {early, current, later}, {}));

    const std::vector<RowValues> rows = AllRows(CutsTable());
    ASSERT_EQ(rows.size(), 3u);
    for (const RowValues& row : rows) {
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::CutKind)), 1);
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::ForestCategory)), 3);
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::ForestType)), 2);
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::Age)), 81);
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::TaxesRank)), 1);
        EXPECT_FALSE(std::get<bool>(row.Value(C::HardAccessed)));
        EXPECT_FALSE(std::get<bool>(row.Value(C::Polluted)));
        EXPECT_FALSE(std::get<bool>(row.Value(C::Building)));
        EXPECT_EQ(std::get<double>(row.Value(C::Discount)), 0.0);
        EXPECT_EQ(std::get<double>(row.Value(C::UserCoefficient)), 1.0);
        EXPECT_EQ(std::get<std::int32_t>(row.Value(C::MainSpices)), 100100);
        EXPECT_EQ(std::get<QString>(row.Value(C::Note)), u"Примечание");
    }
    // 2020-03-15 is before Day, so it is kept. The cut dated Day and the one five days later both
    // get Day.
    EXPECT_EQ(std::get<QDate>(rows[0].Value(C::InspectionDate)), QDate(2020, 3, 15));
    EXPECT_EQ(std::get<QDate>(rows[0].Value(C::CalcDate)), QDate(2020, 3, 15));
    EXPECT_EQ(std::get<QDate>(rows[1].Value(C::InspectionDate)), Day);
    EXPECT_EQ(std::get<QDate>(rows[2].Value(C::InspectionDate)), Day);
}

// In files of version 1 or below, a line named exactly Граб with code 202550 gets code 202200. A
// different code, another name or a trailing space keeps its code, and version 2 keeps every code.
TEST_F(DataStoreTest, VersionOneFilesHornbeamUnderItsNewCode)
{
    auto line = [](const QString& name, std::int32_t code) {
        LineRecord record;
        record.Spices = name;
        record.SpicesID = code;
        record.HasValue = 1; // not in version 1: the valuation is absent all the same
        return record;
    };
    const std::vector<LineRecord> lines = {line(u"Граб"_s, 202550), line(u"Граб"_s, 202551),
                                           line(u"Дуб"_s, 202550), line(u"Граб "_s, 202550)};
    auto codes = [this] {
        std::vector<std::int32_t> result;
        for (const RowValues& row : AllRows(Lines()))
            result.push_back(std::get<std::int32_t>(row.Value(S::SpicesID)));
        return result;
    };

    Load(Document(1, {CutRecord{}}, lines));
    // By name: "Граб", "Граб", "Граб ", "Дуб".
    EXPECT_EQ(codes(), (std::vector<std::int32_t>{202200, 202551, 202550, 202550}));
    // Version 1 has no valuation, so even with HasValue set in the record, every line comes back
    // unvalued with zero volumes and taxes.
    for (const RowValues& row : AllRows(Lines())) {
        EXPECT_FALSE(std::get<bool>(row.Value(S::HasValue)));
        EXPECT_EQ(std::get<double>(row.Value(S::VolumeBig)), 0.0);
        EXPECT_EQ(std::get<Money>(row.Value(S::TaxesCrown)), Money::Zero());
    }

    Load(Document(2, {CutRecord{}}, lines));
    // Read as version 2, the first Граб keeps 202550.
    EXPECT_EQ(codes(), (std::vector<std::int32_t>{202550, 202551, 202550, 202550}));
}

// Version 0 and negative versions are read with the version-1 layout and defaults: age 81 and the
// hornbeam code 202200. Version() still reports the number stored in the header.
TEST_F(DataStoreTest, VersionsBelowOneAreReadAsVersionOne)
{
    for (std::int32_t version : {0, -3}) {
        LineRecord hornbeam;
        hornbeam.Spices = u"Граб"_s;
        hornbeam.SpicesID = 202550;
        TStreamCutFile reader = Load(Document(version, {CutRecord{}}, {hornbeam}));
        EXPECT_TRUE(reader.IsDocument());
        EXPECT_EQ(reader.Version(), version);
        EXPECT_EQ(CutsTable().Cursor().AsInteger(C::Age), 81) << version;
        EXPECT_EQ(Lines().Cursor().AsInteger(S::SpicesID), 202200) << version;
    }
}

// Only a flag byte of exactly 1 is followed by a valuation; after a 2 nothing follows. The last
// line still reading its name Г shows the reader stayed aligned past the odd flag.
TEST_F(DataStoreTest, ALineReadsItsValuationOnlyAfterAOneFlag)
{
    LineRecord without;
    without.Spices = u"А"_s;
    LineRecord with;
    with.Spices = u"Б"_s;
    with.HasValue = 1;
    LineRecord odd; // a flag byte no program writes: no valuation follows it
    odd.Spices = u"В"_s;
    odd.HasValue = 2;
    LineRecord last;
    last.Spices = u"Г"_s;
    Load(Document(2, {CutRecord{}}, {without, with, odd, last}));

    const std::vector<RowValues> rows = AllRows(Lines());
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t row : {0u, 2u, 3u}) {
        EXPECT_FALSE(std::get<bool>(rows[row].Value(S::HasValue))) << row;
        for (int field = S::VolumeBig; field <= S::VolumeCrown; ++field)
            EXPECT_EQ(std::get<double>(rows[row].Value(field)), 0.0) << row;
        for (int field = S::TaxesBig; field <= S::TaxesCrown; ++field)
            EXPECT_EQ(std::get<Money>(rows[row].Value(field)), Money::Zero()) << row;
    }
    // Only the line flagged with 1 keeps its valuation.
    EXPECT_TRUE(std::get<bool>(rows[1].Value(S::HasValue)));
    EXPECT_EQ(std::get<double>(rows[1].Value(S::VolumeCrown)), 5.5);
    EXPECT_EQ(std::get<Money>(rows[1].Value(S::TaxesBig)), Money::FromUnits(150000));
    EXPECT_EQ(std::get<QString>(rows[3].Value(S::Spices)), u"Г");
}

// The magic and the version are checked. The reserved int32 at 4, the 20 reserved bytes at 12,
// both table markers and the records' reserved bytes are not, so overwriting them still reads one
// cut and one line.
TEST_F(DataStoreTest, MarkersAndReservedBytesAreNotExamined)
{
    CutRecord cut;
    cut.Reserved = QByteArray(32, '\x7F');
    cut.AutoDiscount = 0;
    LineRecord line;
    line.Reserved = QByteArray(32, '\x01');
    QByteArray bytes = Document(2, {cut}, {line});
    bytes.replace(4, 4, "abcd");                // reserved int32
    bytes.replace(12, 20, QByteArray(20, 'z')); // reserved header bytes
    bytes.replace(32, 4, "XXXX");               // cut marker
    // The lines marker is found by search because its offset depends on the size of the cut record
    // before it.
    const qsizetype marker = bytes.indexOf("TBL2");
    ASSERT_GT(marker, 0);
    bytes.replace(marker, 4, "YYYY");
    TStreamCutFile reader = Load(bytes);
    EXPECT_EQ(reader.Version(), 2);
    EXPECT_EQ(AllRows(CutsTable()).size(), 1u);
    EXPECT_EQ(AllRows(Lines()).size(), 1u);
    EXPECT_EQ(Lines().Cursor().AsText(S::Spices), u"Сосна");
}

// Once the announced lines are read, any bytes after them are ignored.
TEST_F(DataStoreTest, BytesAfterTheLastRecordAreIgnored)
{
    Load(Document(2, {CutRecord{}}, {LineRecord{}}) + QByteArray("trailing garbage"));
    EXPECT_EQ(AllRows(Lines()).size(), 1u);
}

TEST_F(DataStoreTest, DatesLoseTheirTimeOfDayAndImpossibleDatesAreEmpty)
{
    std::vector<CutRecord> cuts(4);
    cuts[0].TicketDate = 45301.99;
    cuts[1].TicketDate = -1.25; // 1899-12-29, 6 o'clock
    cuts[2].TicketDate = std::numeric_limits<double>::quiet_NaN();
    cuts[3].TicketDate = 1e18;
    Load(Document(2, cuts, {}));
    const std::vector<RowValues> rows = AllRows(CutsTable());
    EXPECT_EQ(std::get<QDate>(rows[0].Value(C::TicketDate)), QDate(2024, 1, 10));
    EXPECT_EQ(std::get<QDate>(rows[1].Value(C::TicketDate)), QDate(1899, 12, 29));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[2].Value(C::TicketDate)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[3].Value(C::TicketDate)));
}

// A file that does not start with the document magic throws nothing. IsDocument reports false, no
// row is read, and the lines stay linked to the cuts cursor.
TEST_F(DataStoreTest, AFileWithoutTheMagicIsReadAsNothing)
{
    for (const QByteArray& bytes : {QByteArray("STX2 and more bytes"), QByteArray("NOPE")}) {
        TStreamCutFile reader = Load(bytes);
        EXPECT_FALSE(reader.IsDocument());
        EXPECT_TRUE(CutsTable().Cursor().IsEmpty());
        EXPECT_EQ(Lines().Master(), &CutsTable().Cursor());
    }
}

// Only the first bytes decide the kind. An empty file is Empty, and the four magic bytes make a
// Document even with nothing after them. Anything else is Foreign, including a magic cut short.
// CheckDocumentFile throws only for Foreign.
TEST_F(DataStoreTest, TheFirstBytesTellADocumentFromAnEmptyFileAndFromAFileOfAnotherKind)
{
    const std::tuple<const char*, QByteArray, DocumentFileKind> cases[] = {
        {"empty", QByteArray(), DocumentFileKind::Empty},
        {"the magic alone", QByteArray("STX1"), DocumentFileKind::Document},
        {"a whole document", Document(2, {CutRecord{}}, {}), DocumentFileKind::Document},
        {"one byte", QByteArray("S"), DocumentFileKind::Foreign},
        {"three bytes of the magic", QByteArray("STX"), DocumentFileKind::Foreign},
        {"another magic", QByteArray("STX2 and more"), DocumentFileKind::Foreign},
        {"text", QByteArray("Лесосека;Квартал"), DocumentFileKind::Foreign},
    };
    for (const auto& [name, bytes, kind] : cases) {
        SCOPED_TRACE(name);
        const QString file = FTemp.Write(u"проба.stx"_s, bytes);
        EXPECT_EQ(ExamineDocumentFile(file), kind);
        if (kind == DocumentFileKind::Foreign) {
            EXPECT_THROW(CheckDocumentFile(file), Error);
        } else {
            EXPECT_EQ(CheckDocumentFile(file), kind);
        }
    }
    EXPECT_EQ(NotADocumentText(u"/папка/файл.stx"_s), u"Файл «/папка/файл.stx» не является документом Таксомера."_s);
    // A missing file and a folder both fail to open. Each is an error, not Foreign.
    for (const QString& unreadable : {FTemp.Path(u"нет.stx"_s), FTemp.Path()}) {
        try {
            ExamineDocumentFile(unreadable);
            ADD_FAILURE() << "no error for " << unreadable.toStdString();
        } catch (const Error& error) {
            EXPECT_TRUE(error.Message().startsWith(u"Не удается открыть файл «"_s)) << error.Message().toStdString();
        }
    }
}

// Version 3 is above what the reader knows, so it throws before touching the tables, and the
// message names the file.
TEST_F(DataStoreTest, ANewerVersionIsRefusedBeforeAnythingIsRead)
{
    const QString message = LoadError(Document(3, {CutRecord{}}, {LineRecord{}}));
    EXPECT_TRUE(message.contains(u"неизвестная версия")) << message.toStdString();
    EXPECT_TRUE(message.contains(u"doc.stx")) << message.toStdString();
    EXPECT_TRUE(CutsTable().Cursor().IsEmpty());
    EXPECT_EQ(Lines().TotalCount(), 0);
}

// Damaged files: each ends the read with an error that names the file and the damage, keeps the
// complete records before it, takes no room out of proportion to the file, and leaves the tables
// linked and on their first row.
struct DamageCase
{
    const char* name;
    QByteArray bytes;
    // The number of complete cut records the read must have kept when the error comes.
    std::size_t cutsKept;
    std::size_t linesKept;
    // A phrase the error message must contain.
    const char16_t* says;
};

// Builds every damage case from one good version-2 file of two cuts and two lines, patching counts
// or cutting the bytes at known offsets.
std::vector<DamageCase> DamageCases()
{
    std::vector<CutRecord> two(2);
    two[1].ID = 2;
    const QByteArray whole = Document(2, two, {LineRecord{}, LineRecord{}});
    // Offset of the lines marker. The line count is the int32 four bytes after it.
    const qsizetype linesAt = whole.indexOf("TBL2");

    // Overwrites the four bytes at the given offset with an int32, either a record count or a
    // string length.
    auto withCount = [](QByteArray bytes, qsizetype at, std::int32_t count) {
        StxBytes value;
        value.Int32(count);
        return bytes.replace(at, 4, value.Bytes());
    };
    // The second cut starts after the first; its first string (the compartment) follows 16 bytes
    // of keys.
    StxBytes firstCut;
    two[0].AppendTo(firstCut, 2);
    // 40 = 32-byte header + cuts marker + cut count, so the second cut begins right after the
    // first record, and its compartment length is at secondAt + 16.
    const qsizetype secondAt = 40 + firstCut.Size();

    // hugeCount and hugeLineCount announce 2147483647 records in a file that holds two. The read
    // must stop at the end of the bytes, keeping what it found.
    return {
        {"empty", QByteArray(), 0, 0, u"файл обрывается в заголовке"},
        {"shortMagic", QByteArray("ST"), 0, 0, u"файл обрывается в заголовке"},
        {"shortHeader", whole.left(20), 0, 0, u"файл обрывается в заголовке"},
        {"noCutCount", whole.left(34), 0, 0, u"файл обрывается перед разделом лесосек"},
        {"insideSecondCut", whole.left(secondAt + 30), 1, 0, u"файл обрывается в записи лесосеки 2 из 2"},
        {"noLinesSection", whole.left(linesAt), 2, 0, u"файл обрывается перед разделом пород"},
        {"insideLine", whole.chopped(5), 2, 1, u"файл обрывается в записи породы 2 из 2"},
        {"fewerCuts", withCount(whole.left(linesAt), 36, 5), 2, 0,
         u"записей лесосек меньше, чем указано: 2 из 5"},
        {"fewerLines", withCount(whole, linesAt + 4, 3), 2, 2, u"записей пород меньше, чем указано: 2 из 3"},
        {"hugeCount", withCount(whole.left(linesAt), 36, std::numeric_limits<std::int32_t>::max()), 2, 0,
         u"записей лесосек меньше, чем указано: 2 из 2147483647"},
        {"hugeLineCount", withCount(whole, linesAt + 4, std::numeric_limits<std::int32_t>::max()), 2, 2,
         u"записей пород меньше, чем указано: 2 из 2147483647"},
        {"negativeCount", withCount(whole, 36, -1), 0, 0, u"отрицательное число записей лесосек (-1)"},
        {"negativeString", withCount(whole, secondAt + 16, -7), 1, 0,
         u"отрицательная длина строки (-7) в записи лесосеки 2 из 2"},
        {"stringBeyondTheEnd", withCount(whole, secondAt + 16, 1'000'000'000), 1, 0,
         u"длина строки (1000000000 байт) больше, чем осталось в файле"},
    };
}

// Each case checks the message prefix that names the file and the damage phrase. It also checks
// the records kept, the memory held, and that the lines' link and the controls are restored.
TEST_F(DataStoreTest, DamagedFilesEndTheReadWithAClearError)
{
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        const QString message = LoadError(c.bytes);
        EXPECT_TRUE(message.startsWith(u"Файл «"_s + FTemp.Path(u"doc.stx"_s) + u"» повреждён: "_s))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.says))) << message.toStdString();
        EXPECT_EQ(AllRows(CutsTable()).size(), c.cutsKept);
        EXPECT_EQ(AllRows(Lines()).size(), c.linesKept);
        // A count in the file takes no room beyond what the file's bytes can hold (a few records
        // here, where the room of the counts announced would be gigabytes).
        EXPECT_LT(CutsTable().MemoryBytes() + Lines().MemoryBytes(), std::size_t{64} << 10)
            << CutsTable().MemoryBytes() << " + " << Lines().MemoryBytes() << " bytes";
        EXPECT_EQ(Lines().Master(), &CutsTable().Cursor());
        EXPECT_FALSE(CutsTable().ControlsDisabled());
        EXPECT_FALSE(Lines().ControlsDisabled());
        if (c.cutsKept > 0) {
            // When any cut was kept, the first one is current.
            EXPECT_EQ(CutsTable().Cursor().RecNo(), 0);
        }
    }
}

// A file is read piece by piece: records and a text longer than a piece that cross the pieces'
// borders, lines out of the table's order, and a damage far into the file give the same rows and
// the same error as the same bytes read at once.
TEST_F(DataStoreTest, AFileReadPieceByPieceGivesWhatItsBytesGive)
{
    // 4000 cuts and 12000 lines make a file of several megabytes. It is read piece by piece from a
    // file and whole from memory, and both reads must agree on rows and error.
    std::vector<CutRecord> cuts(4000);
    std::vector<LineRecord> lines;
    const QString species[] = {u"Сосна"_s, u"Ель"_s, u"Берёза"_s, u"Дуб"_s, u"сосна"_s};
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        cuts[i].ID = static_cast<std::int32_t>(i + 1);
        cuts[i].Note = u"Проверка %1"_s.arg(i);
        for (int k = 0; k < 3; ++k) {
            LineRecord line;
            // 7 and 4000 share no factor, so (i·7) mod 4000 + 1 reaches each cut ID exactly once
            // (i = 1 gives 8, i = 2 gives 15). Each cut therefore gets three lines, stored in no
            // sorted order.
            line.ID = static_cast<std::int32_t>((i * 7) % cuts.size() + 1); // cuts out of order
            line.Spices = species[(i + static_cast<std::size_t>(k)) % 5];
            // Every other line carries a valuation, so consecutive line records differ in size.
            line.HasValue = static_cast<std::uint8_t>(k % 2);
            line.CostToPay = static_cast<std::int64_t>(i * 10 + static_cast<std::size_t>(k));
            lines.push_back(line);
        }
    }
    // Each 'ж' is one byte in Windows-1251. The read keeps only as many as the note field's
    // declared size, as checked below.
    cuts[1500].Note = QString(3 * 1024 * 1024 / 2, u'ж'); // 1.5 MB in Windows-1251
    const QByteArray whole = Document(2, cuts, lines);
    ASSERT_GT(whole.size(), 3 * 1024 * 1024);

    for (const QByteArray& bytes : {whole, whole.left(whole.size() - 150), whole.left(2 * 1024 * 1024 + 3)}) {
        SCOPED_TRACE(bytes.size());
        const QString fromFile = LoadError(bytes);
        const std::vector<RowValues> cutsFromFile = AllRows(CutsTable());
        const std::vector<RowValues> linesFromFile = AllRows(Lines());

        TDMCuts other;
        other.NewFile();
        QString fromBytes;
        try {
            TStreamCutFile(other.CutsTable(), other.DMCutsSpices().Spices())
                .LoadFromBytes(bytes, FTemp.Path(u"doc.stx"_s));
        } catch (const Error& error) {
            fromBytes = error.Message();
        }
        EXPECT_EQ(fromFile, fromBytes);
        const std::vector<RowValues> cutsFromBytes = AllRows(other.CutsTable());
        const std::vector<RowValues> linesFromBytes = AllRows(other.DMCutsSpices().Spices());
        ASSERT_EQ(cutsFromFile.size(), cutsFromBytes.size());
        ASSERT_EQ(linesFromFile.size(), linesFromBytes.size());
        for (std::size_t row = 0; row < cutsFromFile.size(); ++row)
            for (int field = 0; field < C::Count; ++field)
                ASSERT_EQ(cutsFromFile[row].Value(field), cutsFromBytes[row].Value(field))
                    << "cut " << row << " field " << field;
        for (std::size_t row = 0; row < linesFromFile.size(); ++row)
            for (int field = 0; field < S::Count; ++field)
                ASSERT_EQ(linesFromFile[row].Value(field), linesFromBytes[row].Value(field))
                    << "line " << row << " field " << field;
    }
    // The whole file: every record, the lines by cut and then by name.
    EXPECT_TRUE(LoadError(whole).isEmpty());
    EXPECT_EQ(CutsTable().TotalCount(), 4000);
    EXPECT_EQ(Lines().TotalCount(), 12000);
    // The long note comes back trimmed to the declared size of the note field.
    EXPECT_EQ(std::get<QString>(AllRows(CutsTable())[1500].Value(C::Note)), QString(CutsFieldDefs()[C::Note].Size, u'ж'));
    const std::vector<RowValues> sorted = AllRows(Lines());
    // After the read, lines are in cut-ID order, even though the file held them out of order.
    for (std::size_t row = 1; row < sorted.size(); ++row)
        ASSERT_LE(std::get<std::int32_t>(sorted[row - 1].Value(S::ID)), std::get<std::int32_t>(sorted[row].Value(S::ID)));
    // Reading and writing tell how far they have come, up to the whole.
    std::vector<std::pair<qint64, qint64>> reports;
    {
        // ProgressWatch collects reports only while it lives. The read must report at least three
        // times, each strictly further on, and end at the file size.
        ProgressWatch watch([&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
        ASSERT_TRUE(LoadError(whole).isEmpty());
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.back(), std::make_pair(qint64(whole.size()), qint64(whole.size())));
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_LT(reports[i - 1].first, reports[i].first);
        reports.clear();
        Save();
        ASSERT_FALSE(reports.empty());
        // The save counts records rather than bytes: 4000 cuts + 12000 lines = 16000.
        EXPECT_EQ(reports.front().second, 4000 + 12000);
        EXPECT_LE(reports.back().first, 16000);
    }
    // A damage past the first pieces is found where it is.
    EXPECT_TRUE(LoadError(whole.left(whole.size() - 150)).contains(u"в записи породы 11999 из 12000"_s));
}

// A header that promises 2,147,483,647 cuts before a file of zeros (on disk a hole of a few bytes):
// every 198 zero bytes read as a cut, as the layout allows, until the file ends with the damage
// named; the read tells its progress as it goes, and emptying the document takes every row.
TEST_F(DataStoreTest, AHugeCountBeforeZerosReadsWhatTheZerosHoldAndTellsItsProgress)
{
    // Header, cuts marker and a count of 0x7FFFFFFF; the file is then extended with zero bytes to
    // 8 MB.
    const QByteArray head = StxBytes().Header(2).Raw("TBL1").Int32(0x7FFFFFFF).Bytes();
    const QString path = FTemp.Write(u"zeros.stx"_s, head);
    constexpr qint64 Size = qint64(8) << 20;
    {
        QFile file(path);
        ASSERT_TRUE(file.resize(Size));
    }
    // (8388608 - 40) / 198 = 42366 whole zero cuts, with 100 bytes left over, so the error names
    // cut 42367.
    constexpr qint64 Whole = (Size - 40) / 198;
    std::vector<std::pair<qint64, qint64>> reports;
    Doc.NewFile();
    try {
        ProgressWatch watch([&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
        Doc.LoadFromFile(path);
        ADD_FAILURE() << "a file that ends inside a record was read";
    } catch (const Error& error) {
        // The message gives the path in the platform's native form.
        EXPECT_EQ(error.Message(), u"Файл «%1» повреждён: файл обрывается в записи лесосеки %2 из 2147483647."_s
                                       .arg(QDir::toNativeSeparators(path))
                                       .arg(Whole + 1));
    }
    EXPECT_EQ(CutsTable().TotalCount(), Whole);
    EXPECT_EQ(Lines().TotalCount(), 0);
    // Zero bytes read as ID 0 and empty texts.
    EXPECT_EQ(CutsTable().Cursor().AsInteger(C::ID), 0);
    EXPECT_EQ(CutsTable().Cursor().AsText(C::Customer), QString());
    ASSERT_GE(reports.size(), 4u) << "a counter that moves while the zeros are read";
    // Progress here is counted in bytes: every report's total is the file's 8 MB.
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_LT(reports[i - 1].first, reports[i].first);
        EXPECT_EQ(reports[i].second, Size);
    }

    // The window empties a closed document; a new one starts empty.
    Doc.SetOpened(false);
    // With the document marked closed, ReleaseRows drops every row, and IDs for the next document
    // start again at 1.
    Doc.ReleaseRows();
    EXPECT_EQ(CutsTable().TotalCount(), 0);
    EXPECT_FALSE(Doc.Opened());
    EXPECT_EQ(Doc.NewID(), 1);
}

// The file's first cut, ID 5, becomes current, not the lowest ID. Its two lines are shown, and by
// name Ель comes before the default Сосна.
TEST_F(DataStoreTest, AfterAReadTheFirstCutIsCurrentWithItsLines)
{
    std::vector<CutRecord> cuts(2);
    cuts[0].ID = 5;
    cuts[1].ID = 2;
    std::vector<LineRecord> lines(3);
    lines[0].ID = 2;
    lines[1].ID = 5;
    lines[1].Spices = u"Ель"_s;
    lines[2].ID = 5;
    Load(Document(2, cuts, lines));
    EXPECT_EQ(CutsTable().Cursor().AsInteger(C::ID), 5);
    EXPECT_EQ(Lines().Cursor().RecordCount(), 2);
    EXPECT_EQ(Lines().Cursor().RecNo(), 0);
    EXPECT_EQ(Lines().Cursor().AsText(S::Spices), u"Ель");
}

// A save that fails must leave the existing doc.stx unchanged and no other file beside it.
TEST_F(DataStoreTest, ASaveThatFailsLeavesTheOldFileAsItWas)
{
    const QString file = FTemp.Path(u"doc.stx"_s);
    const QString scratch = FTemp.Path(u"scratch/size.stx"_s);
    QDir().mkpath(FTemp.Path(u"scratch"_s));
    Doc.NewFile();
    Doc.AddCut(CutWith(Line(u"Сосна"_s, 1, 2, 3)));
    Doc.SaveToFile(file);
    const QByteArray old = FTemp.Read(u"doc.stx"_s);

    // Documents of a few hundred bytes, just under and just over the 16 KB that Qt buffers, and a
    // large one: each save is stopped one byte short, as a full disk would stop it.
    const auto sizeWith = [&](qint64 cuts) {
        Doc.NewFile();
        for (qint64 i = 0; i < cuts; ++i)
            Doc.AddCut(CutWith(Line(u"Сосна"_s, 1, 2, 3)));
        TStreamCutFile(CutsTable(), Lines()).SaveFile(scratch);
        return QFileInfo(scratch).size();
    };
    // The bytes per extra cut and the size with no cuts together give the cut count needed for
    // each target size.
    const qint64 perCut = sizeWith(2) - sizeWith(1);
    const qint64 empty = sizeWith(0);
    for (const qint64 atLeast : {qint64(200), qint64(16 * 1024 - 700), qint64(16 * 1024 + 1), qint64(400000)}) {
        // Rounds up to the smallest cut count whose file reaches atLeast, and never fewer than one
        // cut.
        const qint64 size = sizeWith(std::max<qint64>(1, (atLeast - empty + perCut - 1) / perCut));
        ASSERT_GE(size, atLeast);
        SCOPED_TRACE(size);
        try {
            // The limit lives only inside the try block, so the size checks and reads afterwards
            // run without it.
            FileSizeLimit limit(size - 1);
            TStreamCutFile(CutsTable(), Lines()).SaveFile(file);
            ADD_FAILURE() << "the save did not fail";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(),
                      u"Не удается сохранить файл «%1»: файл превысил допустимый размер."_s.arg(file));
        }
        EXPECT_EQ(FTemp.Read(u"doc.stx"_s), old);
        EXPECT_EQ(FilesIn(FTemp.Path()), QStringList{u"doc.stx"_s});
    }
}

// A named pipe and /dev/zero are refused up front as not regular files, with a message naming
// each.
TEST_F(DataStoreTest, PipesAndDevicesAreRefusedWithoutBlocking)
{
    const QString fifo = FTemp.Path(u"pipe.stx"_s);
    // The pipe has no writer, so opening it to read would wait for one.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& name : {fifo, u"/dev/zero"_s}) {
        try {
            TStreamCutFile(CutsTable(), Lines()).LoadFile(name);
            ADD_FAILURE() << "the read did not fail";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), u"Не удается открыть файл «%1»: это не обычный файл (устройство, канал или "
                                       u"сокет)."_s.arg(name));
        }
    }
}

// A QBuffer that was never opened refuses writes. The save throws with the device's name, and the
// lines' link to the cuts cursor is still restored.
TEST_F(DataStoreTest, ADeviceThatRefusesTheBytesIsAnError)
{
    Doc.NewFile();
    QBuffer closed; // not open for writing
    try {
        TStreamCutFile(CutsTable(), Lines()).SaveToDevice(closed, u"устройство"_s);
        FAIL() << "the save did not fail";
    } catch (const Error& error) {
        EXPECT_TRUE(error.Message().contains(u"«устройство»")) << error.Message().toStdString();
    }
    EXPECT_EQ(Lines().Master(), &CutsTable().Cursor());
}

} // namespace
