#pragma once

#include "data/CatalogSchemas.h"

#include <QByteArray>
#include <QDialog>

#include <array>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace stumpex {

class DataGrid;
class DataTable;
class MasterLinkSuspension;
class NavigatorBar;

// The catalog viewer "Справочник": any of the seven reference catalogs of the catalogs module
// (DMForestry) in a grid, browsed, edited in place with the navigator bar and exported, as a
// copy in the catalogs' table format or as text. Edits go straight into the catalogs in memory
// and stay for the rest of the run; "ОК" also saves each catalog changed while the viewer was open
// into the user's data folder, where the next start reads it (never into the program folder).
// "Отмена" writes nothing.
//
// While the viewer is open the enterprise and district catalogs are detached from their masters,
// so that they list every enterprise and every district; they are linked again when it closes,
// however it closes.
class TFormSpicesTable : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSpicesTable(QWidget* parent = nullptr);
    ~TFormSpicesTable() override;

    QLabel* Label1 = nullptr;
    QComboBox* TablesListBox = nullptr;
    DataGrid* ViewGrid = nullptr;
    NavigatorBar* DBNavigator1 = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The catalog of a list item; any index outside the list gives the associations.
    static Catalog CatalogOfItem(int index);
    Catalog ShownCatalog() const { return FShown; }

    // An edit in progress is posted and nothing is undone, whichever button closes the viewer.
    // "ОК" saves the catalogs that changed; when that fails the viewer tells why and stays open.
    void done(int result) override;

private:
    void TablesListBoxChange(int index);
    void SaveBtnClick();
    void ShowTable(int index);
    void ExportTable(int filterIndex, const QString& fileName);
    // Posts a changed row of the shown catalog; false (after telling) when that failed.
    bool SettleEdit();
    // Asked when another program saved the catalog's file meanwhile: true to replace it.
    static bool ReplaceAsked(const CatalogSchema& schema);
    // The question before deleting the current row: an association or an enterprise says how
    // many rows below it the other catalogs hold.
    QString DeleteQuestion() const;

    // Saves each catalog whose content differs from what it was at opening; false (after
    // telling) when one could not be written.
    bool SaveChangedCatalogs();

    // Every catalog as it was when the viewer opened, in its file format.
    std::array<QByteArray, 7> FOpened;
    std::unique_ptr<MasterLinkSuspension> FForestryMaster;
    std::unique_ptr<MasterLinkSuspension> FSubForestryMaster;
    Catalog FShown = Catalog::GPLHO;
};

// Shows the viewer modally over the catalogs module and frees it when it closes.
void ShowSpicesTable();

} // namespace stumpex
