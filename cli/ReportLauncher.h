#pragma once

#include <QStringList>

namespace stumpex::cli {

// The name of the program that writes reports, beside stumpex-cli in the program folder. It sets
// text in fonts and so links Qt Gui; stumpex-cli itself stays on Qt Core and hands `report` over.
inline constexpr char16_t ReportProgramName[] = u"stumpex-cli-report";

// Replaces this process by the report program with the same arguments; returns only when that
// can't be done (ExitFailed, with the message).
int RunReportProgram(const QStringList& arguments);

} // namespace stumpex::cli
