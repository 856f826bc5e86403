#pragma once

#include <QString>

#include <functional>

namespace stumpex {

// The office's choice of rate table reaches every user of the computer. The administrator names
// it in the office's settings file (section "Options", key "Taxes", as in a user's settings), and
// at a user's next start it becomes the user's choice, with the office's "Taxes" lines the user's
// list lacks added to it, once: the user's settings remember the office choice last brought to
// them (section "Office", key "Taxes"), so a user who then chooses another table keeps it until
// the administrator names a new one. A user who has no such note yet counts as having seen the
// choice of the program's default settings: an office file that still chooses what the program
// ships changes nobody's choice, an upgrade included.
// A choice that names no table the user could choose - no line of the office's or the user's list
// has that name, and no table file has it (AIsTableFile) - is not brought: the user keeps a table
// to work with. Nothing is said on failure: a file that can't be read or written leaves the
// user's settings as they were, and the next start tries again.
void ApplyOfficeChoice(const QString& AOfficeIni, const QString& AProgramDefaultIni, const QString& AUserIni,
                       const std::function<bool(const QString&)>& AIsTableFile);

// The office choice named in an office settings file; empty when it names none.
QString OfficeTaxesChoice(const QString& AOfficeIni);

} // namespace stumpex
