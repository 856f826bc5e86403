// The summary of many documents from the main window: the command, and the way back from a cut of
// the summary to its document.
#include "ui/Main.h"

#include "data/CutItems.h"
#include "platform/widgets/DataGrid.h"
#include "ui/SummaryWindow.h"

#include <QFileInfo>
#include <QStatusBar>
#include <QTableView>

namespace stumpex {

namespace {

bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonical = first.canonicalFilePath();
    return canonical.isEmpty() ? first.absoluteFilePath() == second.absoluteFilePath()
                               : canonical == second.canonicalFilePath();
}

} // namespace

void TFormMain::OnFileSummary()
{
    ShowSummary(this, [this](const QString& fileName, std::int32_t id) { ShowDocumentCut(fileName, id); });
}

void TFormMain::ShowDocumentCut(const QString& AFileName, std::int32_t AID)
{
    RunCommand([&] {
        const auto isOpen = [&] {
            return DMCuts->Opened() && !DMCuts->NoName() && SameFile(DMCuts->FileName(), AFileName);
        };
        if (!isOpen()) {
            OpenDocument(AFileName);
            // The user kept the document that was open.
            if (!isOpen())
                return;
        }
        raise();
        activateWindow();
        const int row = PresentedRowOf(DMCuts->CutsTable(), AID);
        if (row < 0) {
            statusBar()->showMessage(QStringLiteral("Лесосеки из сводной ведомости в документе больше нет."));
            UpdateView();
            return;
        }
        MasterGrid->SetCurrentRow(row);
        if (MasterGrid->CurrentRow() != row) {
            // The filter of the list hides the cut the user asked for: the filter gives way.
            MasterGrid->ClearFilterTexts();
            MasterGrid->SetCurrentRow(row);
            statusBar()->showMessage(QStringLiteral("Фильтр списка снят, чтобы показать лесосеку."));
        }
        MasterGrid->View()->setFocus(Qt::OtherFocusReason);
        UpdateView();
    });
}

} // namespace stumpex
