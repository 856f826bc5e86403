#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli taxes check TABLE.txt: reads a rate table whole as the rate lookup reads it and
// prints "ошибок нет" with the number of species and rate classes, or every fault with its line
// (exit status 1).
// stumpex-cli taxes add TABLE.txt [--name NAME] [--replace]: the same check; a good table is copied
// into the user's rate table folder, listed in the settings file under NAME (by default "Таксы
// 2026" from a year in the file name; a table listed already keeps its name) and chosen, as the
// options dialog's "Добавить таблицу такс ..." and "ОК" do. A table of the same name in the user's folder, or one shipped with
// the program that the copy would be read instead of, is only replaced with --replace.
int RunTaxes(const QStringList& arguments);

} // namespace stumpex::cli
