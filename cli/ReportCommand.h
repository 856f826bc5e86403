#pragma once

#include <QStringList>

namespace stumpex::cli {

// stumpex-cli report DOC.stx OUT.pdf|OUT.rtf [--cut ID]: the charge reports of every cut of the
// document (or of the one cut ID) in the order of the cuts table, each on new pages, made by the
// same data class and paint routine as the window's preview. Needs a QGuiApplication (fonts).
int RunReport(const QStringList& arguments);

} // namespace stumpex::cli
