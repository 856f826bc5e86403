// The two grids of the main window: the cuts of the document and the lines of the current cut,
// and their column layouts in the settings file.
#include "ui/Main.h"

#include "ui/ControlsStore.h"
#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/CutsList.h"
#include "platform/widgets/DataGrid.h"
#include "platform/values/Error.h"
#include "platform/text/MessageBoxes.h"

#include <QAction>
#include <QShortcut>
#include <QTableView>
#include <QSplitter>
#include <QTableView>

namespace stumpex {

namespace {

const QString LayoutSection = QStringLiteral("FormMain");

std::vector<GridColumn> DetailsColumns()
{
    auto column = [](const char* field, const QString& title, int width, const char* format = "",
                     FooterKind footer = FooterKind::None, const char* footerFormat = "") {
        return GridColumn{QLatin1String(field), title, width, QLatin1String(format), footer,
                          QLatin1String(footerFormat)};
    };
    return {
        column("ID", QStringLiteral("ID"), 0),
        column("Spices", QStringLiteral("Порода"), 101),
        column("VolumeAllowed", QStringLiteral("Разрешено"), 80, "#,##0.###"),
        column("VolumeActual", QStringLiteral("Заготовлено"), 80, "#,##0.###"),
        column("VolumeOver", QStringLiteral("Превышение"), 80, "#,##0.###", FooterKind::Sum),
        column("Cost", QStringLiteral("Цена"), 80, "#,##0.00"),
        column("CostAverage", QStringLiteral("Средняя цена"), 80, "#,##0.0000"),
        column("CostToPay", QStringLiteral("К оплате"), 80, "#,##0.0000", FooterKind::Sum, "#,##0.00"),
    };
}

} // namespace

void TFormMain::CreateGrids()
{
    GridsSplitter = new QSplitter(Qt::Vertical, this);
    GridsSplitter->setObjectName(QStringLiteral("GridsSplitter"));
    GridsSplitter->setHandleWidth(3);
    GridsSplitter->setChildrenCollapsible(false);

    MasterGrid = new DataGrid(GridsSplitter);
    MasterGrid->setObjectName(QStringLiteral("MasterGrid"));
    MasterGrid->SetColumns(CutsListColumns());
    MasterGrid->SetModel(&DMCuts->DSCuts());
    // "Печать ..." and "Просмотр ..." take every selected cut.
    MasterGrid->SetMultiSelection(true);
    MasterGrid->resize(MasterGrid->width(), 200);
    connect(MasterGrid, &DataGrid::RowActivated, this, [this] {
        if (EditCut->isEnabled())
            EditCut->trigger();
    });
    connect(MasterGrid, &DataGrid::CurrentRowChanged, this, [this] { UpdateView(); });
    // A filter changed: a note that it hides a cut may no longer be true.
    QAbstractItemModel* shown = MasterGrid->View()->model();
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { RefreshHiddenCutNote(); });
    connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { RefreshHiddenCutNote(); });
    connect(shown, &QAbstractItemModel::rowsInserted, this, [this] { RefreshHiddenCutNote(); });

    DetailsGrid = new DataGrid(GridsSplitter);
    DetailsGrid->setObjectName(QStringLiteral("DetailsGrid"));
    DetailsGrid->SetColumns(DetailsColumns());
    DetailsGrid->SetSortingEnabled(false);
    DetailsGrid->SetFilterRowVisible(false);
    TDMSpices& lines = DMCuts->DMCutsSpices();
    DetailsGrid->SetModel(&lines.DSSpices());
    // The report reads the lines of the current cut through a cursor of its own.
    lines.CloneSpices();

    GridsSplitter->addWidget(MasterGrid);
    GridsSplitter->addWidget(DetailsGrid);

    // The cut commands on their keys while the list of cuts has the focus; Tab goes from grid to
    // grid. The keys belong to the list, not to the commands, so the menus name no key (Qt knows
    // no Russian names for Ins, Del and Return) and the keys mean nothing elsewhere.
    const auto onCutsList = [this](QAction* action, const QList<QKeySequence>& keys) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, MasterGrid->View());
            shortcut->setContext(Qt::WidgetShortcut);
            connect(shortcut, &QShortcut::activated, action, [action] {
                if (action->isEnabled())
                    action->trigger();
            });
        }
    };
    onCutsList(InsertCut, {QKeySequence(Qt::Key_Insert)});
    onCutsList(EditCut, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    onCutsList(EditDelete, {QKeySequence(QKeySequence::Delete)});
    setTabOrder(MasterGrid->View(), DetailsGrid->View());
    auto* filter = new QShortcut(QKeySequence(DataGrid::FilterRowKey), this);
    connect(filter, &QShortcut::activated, MasterGrid, &DataGrid::FocusFilterRow);
    GridsSplitter->setSizes({200, 260});
    setCentralWidget(GridsSplitter);
}

void TFormMain::RestoreLayout()
{
    const QString iniFile = PathFinder->IniFile();
    TFormMainStore(iniFile, this).Load();
    RunCommand([&] {
        MasterGrid->RestoreLayout(iniFile, LayoutSection, QStringLiteral("MasterGrid"));
        DetailsGrid->RestoreLayout(iniFile, LayoutSection, QStringLiteral("DetailsGrid"));
    });
}

void TFormMain::SaveLayout()
{
    const QString iniFile = PathFinder->IniFile();
    TFormMainStore(iniFile, this).Save();
    RunCommand([&] {
        MasterGrid->SaveLayout(iniFile, LayoutSection, QStringLiteral("MasterGrid"));
        DetailsGrid->SaveLayout(iniFile, LayoutSection, QStringLiteral("DetailsGrid"));
    });
}

} // namespace stumpex
