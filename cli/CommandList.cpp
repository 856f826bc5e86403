/*
 * Builds the single table of stumpex-cli's commands that both programs of the pair print as their
 * usage. Each entry carries its Russian usage text, its English manual-page text and the run
 * function taken from the caller's CommandRuns. A CommandRuns field left at its null default still
 * lists the command, but Dispatch refuses to run it. So one list gives the same usage whichever
 * program meets a wrong command line.
 */
#include "cli/CommandList.h"

namespace stumpex::cli {

// The 8 must match the entries below, the header's declaration and the fields of CommandRuns.
// Adding a command means changing all three together.
std::array<Command, 8> CommandList(const CommandRuns& runs)
{
    // The order of these entries is the order the usage prints and the order Dispatch searches for
    // a name. Each entry takes the CommandRuns field of its own name, so a misplaced field would
    // run the wrong command. The files entry has empty argument texts, so PrintUsage writes no
    // space after its name.
    return {
        Command{u"info", u"ФАЙЛ.stx",
                u"открыть документ и вывести его версию, число лесосек и пород и сумму доначислений", runs.Info,
                u"FILE.stx", u"open a document as the window does and print its version, its numbers of cuts and species lines and its total charge"},
        Command{u"dump", u"ФАЙЛ.stx", u"вывести документ (лесосеки и породы) в формате JSON", runs.Dump,
                u"FILE.stx", u"print the document (cuts and species lines) as JSON"},
        Command{u"export", u"ФАЙЛ.stx СПИСОК.csv|СПИСОК.xls|СПИСОК.xlsx",
                u"записать список лесосек в файл CSV или в книгу Excel, как команда «Экспорт ...»", runs.Export,
                u"FILE.stx LIST.csv|LIST.xls|LIST.xlsx", u"write the list of cuts into a CSV file or an Excel workbook, as the window's export command does"},
        Command{u"summary", u"[--strict] СВОДКА.xlsx|СВОДКА.csv ДОКУМЕНТ.stx|ПАПКА ...",
                u"свести лесосеки многих документов (и всех .stx в папках) в одну ведомость с итогами по лесхозам, "
                u"лесничествам и породам; --strict: ничего не записывать, если хоть один документ не прочитан",
                runs.Summary,
                u"[--strict] SUMMARY.xlsx|SUMMARY.csv DOCUMENT.stx|FOLDER ...", u"gather the cuts of many documents (and of every .stx in the folders) into one statement with totals by enterprise, district and species; --strict: write nothing when any document can't be read"},
        Command{u"convert", u"СТАРЫЙ.stx НОВЫЙ.stx",
                u"открыть документ (версии 1 или 2) и сохранить его в версии 2; НОВЫЙ может быть СТАРЫМ", runs.Convert,
                u"OLD.stx NEW.stx", u"open a document (version 1 or 2) and save it in version 2; NEW may be OLD"},
        Command{u"files", u"",
                u"показать папки пользователя, организации и программы, какие копии файлов читаются и какие таблицы "
                u"такс можно выбрать",
                runs.Files,
                u"", u"show the user's, the office's and the program's folders, which copy of each file is read, and the rate tables one can choose"},
        Command{u"taxes", u"check ТАБЛИЦА.txt | add ТАБЛИЦА.txt [--name НАЗВАНИЕ] [--replace] [--system]",
                u"проверить таблицу такс (check); проверить, скопировать в папку пользователя, назвать и выбрать "
                u"(add, с --replace заменяя таблицу того же имени; с --system — администратором в папку "
                u"организации, для всех пользователей)",
                runs.Taxes,
                u"check TABLE.txt | add TABLE.txt [--name NAME] [--replace] [--system]", u"check a rate table (check); check it, copy it into the user's folder, name it and choose it (add; --name gives the name, by default one made from a year in the file name; --replace replaces a table of the same name; --system, run by the administrator, puts it into the office folder and chooses it for every user)"},
        Command{u"report", u"ФАЙЛ.stx ОТЧЕТ.pdf|ОТЧЕТ.rtf [--cut ID]",
                u"записать расчет доначисления по каждой лесосеке (или по одной, --cut) в PDF или RTF", runs.Report,
                u"FILE.stx REPORT.pdf|REPORT.rtf [--cut ID]", u"write the charge report of every cut (or of one, --cut) as PDF or RTF"},
    };
}

} // namespace stumpex::cli
