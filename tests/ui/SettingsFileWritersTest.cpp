// Every writer of the settings file reads it afresh before it writes, so none of them undoes
// another, and the file keeps the encoding it came in.
#include "ui/ControlsStore.h"
#include "config/StringTable.h"
#include "config/StxOptions.h"
#include "model/Cut.h"
#include "platform/text/IniFile.h"
#include "platform/text/TextCodec.h"
#include "support/TestSupport.h"

#include <QMainWindow>

#include <gtest/gtest.h>

using namespace stumpex;

namespace {

const QString Initial = QStringLiteral("; настройки\r\n"
                                       "[Taxes]\r\n"
                                       "Основные=Таксы2023.txt\r\n"
                                       "Старые=Таксы2010.txt\r\n"
                                       "[CUSTOMERS]\r\n"
                                       "N0=ООО «Лесник»\r\n");

class SettingsFileWriters : public stumpex::test::SettingsFileTest,
                            public ::testing::WithParamInterface<TextEncoding>
{
};

TEST_P(SettingsFileWriters, KeepEachOthersSectionsAndTheEncoding)
{
    const TextEncoding encoding = GetParam();
    const QString ini = FTemp.Write(QStringLiteral("Stumpex.ini"), EncodeText(Initial, encoding));

    // Each writer loads what it needs first, as the program does at start.
    TStringTable customers;
    customers.LoadFromFile(ini, QStringLiteral("CUSTOMERS"));
    TStxOptions options;
    options.LoadFromFile(ini);

    // Then they write in turn, each unaware of the others.
    customers.AddValue(QStringLiteral("Иванов И.И."));
    customers.Save();

    options.SetTaxesSelected(QStringLiteral("Старые"));
    options.SaveToFile(ini);

    TCut cut;
    cut.Ticket().SetCustomer(QStringLiteral("Петров П.П."));
    cut.Info().SetAge(95);
    cut.SetNote(QStringLiteral("первая\nвторая"));
    cut.SaveToFile(ini);

    QMainWindow window;
    window.setObjectName(QStringLiteral("FormMain"));
    window.setGeometry(40, 50, 640, 480);
    TFormMainStore(ini, &window).Save();

    TStringTable persons;
    persons.LoadFromFile(ini, QStringLiteral("PERSONS"));
    persons.AddValue(QStringLiteral("Сидоров"));
    persons.Save();

    // Everything every writer wrote is there, read back by its own reader.
    EXPECT_EQ(DecodeText(IniBytes()).encoding, encoding);

    TStringTable customersAgain;
    customersAgain.LoadFromFile(ini, QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(customersAgain.Values(),
              QStringList({QStringLiteral("ООО «Лесник»"), QStringLiteral("Иванов И.И.")}));

    TStringTable personsAgain;
    personsAgain.LoadFromFile(ini, QStringLiteral("PERSONS"));
    EXPECT_EQ(personsAgain.Values(), QStringList({QStringLiteral("Сидоров")}));

    TStxOptions optionsAgain;
    optionsAgain.LoadFromFile(ini);
    EXPECT_EQ(optionsAgain.TaxesSelected(), QStringLiteral("Старые"));
    EXPECT_EQ(optionsAgain.TaxesFileName(), QStringLiteral("Таксы2010.txt"));

    TCut cutAgain;
    cutAgain.LoadFromFile(ini);
    EXPECT_EQ(cutAgain.Ticket().Customer(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(cutAgain.Info().Age(), 95);
    EXPECT_EQ(cutAgain.Note(), QStringLiteral("первая\nвторая"));

    const IniKeyFile keys(ini);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Bottom"), -1), 530);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Saved"), -1), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SettingsFileWriters,
                         ::testing::Values(TextEncoding::Windows1251, TextEncoding::Utf8, TextEncoding::Utf16LE),
                         [](const ::testing::TestParamInfo<TextEncoding>& param) {
                             switch (param.param) {
                             case TextEncoding::Windows1251:
                                 return std::string("Windows1251");
                             case TextEncoding::Utf8:
                                 return std::string("Utf8WithMark");
                             case TextEncoding::Utf16LE:
                                 return std::string("Utf16LE");
                             case TextEncoding::Utf16BE:
                                 return std::string("Utf16BE");
                             }
                             return std::string("Unknown");
                         });

} // namespace
