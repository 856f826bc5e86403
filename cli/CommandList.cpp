#include "cli/CommandList.h"

namespace stumpex::cli {

std::array<Command, 8> CommandList(const CommandRuns& runs)
{
    return {
        Command{u"info", u"ФАЙЛ.stx",
                u"открыть документ и вывести его версию, число лесосек и пород и сумму доначислений", runs.Info},
        Command{u"dump", u"ФАЙЛ.stx", u"вывести документ (лесосеки и породы) в формате JSON", runs.Dump},
        Command{u"export", u"ФАЙЛ.stx СПИСОК.csv|СПИСОК.xls|СПИСОК.xlsx",
                u"записать список лесосек в файл CSV или в книгу Excel, как команда «Экспорт ...»", runs.Export},
        Command{u"summary", u"[--strict] СВОДКА.xlsx|СВОДКА.csv ДОКУМЕНТ.stx|ПАПКА ...",
                u"свести лесосеки многих документов (и всех .stx в папках) в одну ведомость с итогами по лесхозам, "
                u"лесничествам и породам; --strict: ничего не записывать, если хоть один документ не прочитан",
                runs.Summary},
        Command{u"convert", u"СТАРЫЙ.stx НОВЫЙ.stx",
                u"открыть документ (версии 1 или 2) и сохранить его в версии 2; НОВЫЙ может быть СТАРЫМ", runs.Convert},
        Command{u"files", u"",
                u"показать папки программы и пользователя, какие копии файлов читаются и какие таблицы такс можно "
                u"выбрать",
                runs.Files},
        Command{u"taxes", u"check ТАБЛИЦА.txt | add ТАБЛИЦА.txt [--name НАЗВАНИЕ] [--replace]",
                u"проверить таблицу такс (check); проверить, скопировать в папку пользователя, "
                u"назвать и выбрать (add, с --replace заменяя таблицу того же имени)",
                runs.Taxes},
        Command{u"report", u"ФАЙЛ.stx ОТЧЕТ.pdf|ОТЧЕТ.rtf [--cut ID]",
                u"записать расчет доначисления по каждой лесосеке (или по одной, --cut) в PDF или RTF", runs.Report},
    };
}

} // namespace stumpex::cli
