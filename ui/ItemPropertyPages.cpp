// The layout of the cut dialog's three pages. Qt layouts size everything from the window font,
// so nothing is clipped whatever font the system gives; the old fixed sizes are minimums.
#include "ui/ItemProperty.h"

#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/LookupList.h"
#include "platform/widgets/NumericEdit.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"
#include "platform/widgets/TextEntryGuard.h"
#include "ui/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stumpex {

namespace {

// The text boxes take what their field of the cuts table holds: its length, Windows-1251.
QComboBox* NameListBox(QWidget* parent, const char* name, int field)
{
    // Editable so a name not yet in the list can be typed; NoInsert keeps Enter from adding the
    // typed text to the drop-down items, so the list holds only what the code puts in it.
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(20);
    // With this policy the box is sized for 20 characters plus an icon, whatever its longest item
    // is, so a long name in the list never widens the group or the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Typed or pasted text is held to the size of the cuts-table field the box is saved into.
    TextEntryGuard::Guard(box, CutsFieldSize(field));
    return box;
}

LookupList* Lookup(QWidget* parent, const char* name)
{
    auto* box = new LookupList(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit* TextBox(QWidget* parent, const char* name, int field)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    TextEntryGuard::Guard(box, CutsFieldSize(field));
    return box;
}

DatePicker* DateBox(QWidget* parent, const char* name)
{
    auto* box = new DatePicker(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Puts the label in column 0, the box in column 1 and the optional extra layout in column 2. The
// label is made under the box's parent widget, so the box must already be parented to its group
// box when this is called.
void AddRow(QGridLayout* grid, int row, const QString& label, QWidget* box, QLayout* extra = nullptr)
{
    grid->addWidget(MakeLabel(box->parentWidget(), label, box), row, 0);
    grid->addWidget(box, row, 1);
    if (extra)
        grid->addLayout(extra, row, 2);
}

QHBoxLayout* Buttons(std::initializer_list<QWidget*> buttons)
{
    // A layout with no parent: the grid takes it over when it is added as the extra column.
    auto* row = new QHBoxLayout;
    // Spacing of 1 keeps the three small tool buttons tight beside their box.
    row->setSpacing(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

// The tag picks both the symbol and the handler: below 10 means add, 10 to 99 means edit, 100 and
// above means delete. For example, tag 20 gives action 1, the text "…" and EditCustomerBtnClick;
// tag 300 gives action 2, "−" and DeleteCustomerBtnClick.
QToolButton* TFormItemProperty::NameListButton(const char* name, int tag, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    // Stored as the dynamic property "Tag", where a handler can read which button sent the click.
    button->setProperty("Tag", tag);
    button->setAutoRaise(true);
    // TabFocus lets the keyboard reach the button while a mouse click leaves focus in the box next
    // to it.
    button->setFocusPolicy(Qt::TabFocus);
    // The button shows only a symbol, so the tooltip and the accessible name carry its meaning for
    // the mouse and for screen readers.
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    const int action = tag < 10 ? 0 : tag < 100 ? 1 : 2;
    button->setText(action == 0   ? QStringLiteral("+")
                    : action == 1 ? QStringLiteral("…")
                                  : QStringLiteral("−"));
    // Every add button is wired to the same slot whatever list it stands beside; edit and delete
    // likewise.
    if (action == 0)
        connect(button, &QToolButton::clicked, this, &TFormItemProperty::AddCustomerBtnClick);
    else if (action == 1)
        connect(button, &QToolButton::clicked, this, &TFormItemProperty::EditCustomerBtnClick);
    else
        connect(button, &QToolButton::clicked, this, &TFormItemProperty::DeleteCustomerBtnClick);
    return button;
}

void TFormItemProperty::CreateControls()
{
    setObjectName(QStringLiteral("FormItemProperty"));
    setWindowTitle(QStringLiteral("Доначисление"));
    SetDialogFrame(this);

    // The tab widget and its three pages must exist before the bottom row, because everything
    // below it in the window layout stacks underneath.
    PCSpices = new QTabWidget(this);
    PCSpices->setObjectName(QStringLiteral("PCSpices"));
    // Alt with the underlined letter opens a page; so do Ctrl+Tab and Ctrl+PgDn from anywhere.
    PCSpices->addTab(CreateCutPage(), QStringLiteral("&Лесосека"));
    PCSpices->addTab(CreateParametersPage(), QStringLiteral("&Параметры"));
    PCSpices->addTab(CreateSpicesPage(), QStringLiteral("&Расчет"));
    // Each key in the list gets its own window-wide shortcut that calls TurnPage with the same
    // step: +1 for the next page, -1 for the previous one.
    const auto pageKeys = [this](std::initializer_list<QKeySequence> keys, int step) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, step] { TurnPage(step); });
        }
    };
    pageKeys({QKeySequence(Qt::ControlModifier | Qt::Key_Tab), QKeySequence(Qt::ControlModifier | Qt::Key_PageDown)},
             1);
    // Ctrl+Shift+Tab usually arrives as Key_Backtab, so both forms are bound to make the backward
    // step work on every platform.
    pageKeys({QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab),
              QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Tab),
              QKeySequence(Qt::ControlModifier | Qt::Key_PageUp)},
             -1);
    // The isVisible check keeps a page change made before the dialog is shown from pulling focus
    // into it.
    connect(PCSpices, &QTabWidget::currentChanged, this, [this] {
        if (isVisible())
            FocusFirstField();
    });

    SaveDefaultBox = new QCheckBox(QStringLiteral("Использовать как шаблон"), this);
    SaveDefaultBox->setObjectName(QStringLiteral("SaveDefaultBox"));
    LocationMissingL = MakeStatusLabel(this, "LocationMissingL", true);
    // One line only: the label shares the bottom row with the check box and the buttons and takes
    // the stretch there.
    LocationMissingL->setWordWrap(false);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As default button, OK is pressed by Enter from any field that does not use Enter itself.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkBtn, &QPushButton::clicked, this, &TFormItemProperty::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormItemProperty::reject);

    EntryStatusL = MakeEntryStatusLine(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(SaveDefaultBox);
    bottom->addSpacing(12);
    // Stretch 1 gives the label all spare width, which pushes OK and Cancel to the right edge.
    bottom->addWidget(LocationMissingL, 1);
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCSpices, 1);
    layout->addWidget(EntryStatusL);
    layout->addLayout(bottom);
    setMinimumSize(705, 445);
    // Made last, once the status line it writes to exists.
    FEntryStatus = new EntryStatus(this, EntryStatusL);
}

QWidget* TFormItemProperty::CreateCutPage()
{
    // Created without a parent; addTab hands the page to the tab widget, which then owns it.
    auto* page = new QWidget;

    auto* customerGroup = new QGroupBox(QStringLiteral(" Лесопользователь "), page);
    CustomerEditBox = NameListBox(customerGroup, "CustomerEditBox", CutsColumn::Customer);
    // Tags 1, 10 and 100 select add, edit and delete through NameListButton.
    AddCustomerBtn = NameListButton("AddCustomerBtn", 1, QStringLiteral("Добавить"));
    EditCustomerBtn = NameListButton("EditCustomerBtn", 10, QStringLiteral("Изменить"));
    DeleteCustomerBtn = NameListButton("DeleteCustomerBtn", 100, QStringLiteral("Удалить"));
    auto* customerGrid = new QGridLayout(customerGroup);
    AddRow(customerGrid, 0, QStringLiteral("Наименование:"), CustomerEditBox,
           Buttons({AddCustomerBtn, EditCustomerBtn, DeleteCustomerBtn}));
    customerGrid->setColumnStretch(1, 1);

    auto* placeGroup = new QGroupBox(QStringLiteral(" Местоположение лесосеки "), page);
    GPLHOEdit = Lookup(placeGroup, "GPLHOEdit");
    ForestryEdit = Lookup(placeGroup, "ForestryEdit");
    ForestryEdit->setMaxVisibleItems(11);
    SubForestryEdit = Lookup(placeGroup, "SubForestryEdit");
    SubForestryEdit->setMaxVisibleItems(12);
    // Names of associations, enterprises and districts run to some 25 letters: the page is made
    // wide enough to show them whole where the screen allows.
    for (LookupList* box : {GPLHOEdit, ForestryEdit, SubForestryEdit}) {
        box->setMinimumContentsLength(26);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    CompartmentEdit = TextBox(placeGroup, "CompartmentEdit", CutsColumn::Compartment);
    StandEdit = TextBox(placeGroup, "StandEdit", CutsColumn::Stand);
    CutEdit = TextBox(placeGroup, "CutEdit", CutsColumn::Cut);
    auto* placeGrid = new QGridLayout(placeGroup);
    AddRow(placeGrid, 0, QStringLiteral("ГПЛХО:"), GPLHOEdit);
    AddRow(placeGrid, 1, QStringLiteral("Лесхоз:"), ForestryEdit);
    AddRow(placeGrid, 2, QStringLiteral("Лесничество:"), SubForestryEdit);
    AddRow(placeGrid, 3, QStringLiteral("Квартал:"), CompartmentEdit);
    AddRow(placeGrid, 4, QStringLiteral("Выдел:"), StandEdit);
    AddRow(placeGrid, 5, QStringLiteral("Лесосека:"), CutEdit);
    // Column 1 alone stretches, so labels keep their natural width and the fields take the rest.
    placeGrid->setColumnStretch(1, 1);

    auto* ticketGroup = new QGroupBox(QStringLiteral(" Разрешительный документ "), page);
    TicketNumberEdit = TextBox(ticketGroup, "TicketNumberEdit", CutsColumn::TicketNumber);
    TicketDateEdit = DateBox(ticketGroup, "TicketDateEdit");
    // A year a permit can have: from the first the cut record keeps to the end of the century.
    YearEdit = MakeRangedEdit(ticketGroup, "YearEdit", QStringLiteral("0;(0)"), TTicket::MinYear, 2100, true);
    auto* ticketGrid = new QGridLayout(ticketGroup);
    AddRow(ticketGrid, 0, QStringLiteral("Номер:"), TicketNumberEdit);
    AddRow(ticketGrid, 1, QStringLiteral("Дата выдачи:"), TicketDateEdit);
    AddRow(ticketGrid, 2, QStringLiteral("Год:"), YearEdit);
    ticketGrid->setColumnStretch(1, 1);

    auto* personGroup = new QGroupBox(QStringLiteral(" Расчет выполнил "), page);
    PositionBox = NameListBox(personGroup, "PositionBox", CutsColumn::Position);
    // The position buttons use tags 2, 20 and 200, the surname buttons below use 3, 30 and 300;
    // the ones, tens and hundreds still mean add, edit and delete.
    SpeedButton1 = NameListButton("SpeedButton1", 2, QStringLiteral("Добавить"));
    SpeedButton2 = NameListButton("SpeedButton2", 20, QStringLiteral("Изменить"));
    SpeedButton3 = NameListButton("SpeedButton3", 200, QStringLiteral("Удалить"));
    PersonBox = NameListBox(personGroup, "PersonBox", CutsColumn::Person);
    SpeedButton4 = NameListButton("SpeedButton4", 3, QStringLiteral("Добавить"));
    SpeedButton5 = NameListButton("SpeedButton5", 30, QStringLiteral("Изменить"));
    SpeedButton6 = NameListButton("SpeedButton6", 300, QStringLiteral("Удалить"));
    CalcDateBox = DateBox(personGroup, "CalcDateBox");
    auto* personGrid = new QGridLayout(personGroup);
    AddRow(personGrid, 0, QStringLiteral("Должность:"), PositionBox,
           Buttons({SpeedButton1, SpeedButton2, SpeedButton3}));
    AddRow(personGrid, 1, QStringLiteral("Фамилия:"), PersonBox,
           Buttons({SpeedButton4, SpeedButton5, SpeedButton6}));
    AddRow(personGrid, 2, QStringLiteral("Дата:"), CalcDateBox);
    personGrid->setColumnStretch(1, 1);

    // The forest user's name is the longest text of the dialog: its group takes the whole width of
    // the page, the others share it below.
    auto* left = new QVBoxLayout;
    left->addWidget(placeGroup);
    // The stretch keeps the group at its natural height at the top of the column instead of
    // spreading it out.
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(ticketGroup);
    right->addWidget(personGroup);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    // Equal stretch factors split the page width evenly between the two columns.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(customerGroup);
    // The columns take all extra height; the customer group keeps its natural height on top.
    layout->addLayout(columns, 1);

    // Tab follows the visual order: the customer row with its buttons, then the place group, the
    // permit group and the person group.
    QWidget* order[] = {CustomerEditBox,  AddCustomerBtn,  EditCustomerBtn, DeleteCustomerBtn, GPLHOEdit,
                        ForestryEdit,     SubForestryEdit, CompartmentEdit, StandEdit,         CutEdit,
                        TicketNumberEdit, TicketDateEdit,  YearEdit,        PositionBox,       SpeedButton1,
                        SpeedButton2,     SpeedButton3,    PersonBox,       SpeedButton4,      SpeedButton5,
                        SpeedButton6,     CalcDateBox};
    // Chains each widget to the next: 22 widgets give 21 setTabOrder calls, starting at index 1 so
    // that order[i - 1] is always valid.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

QWidget* TFormItemProperty::CreateParametersPage()
{
    auto* page = new QWidget;

    auto* infoGroup = new QGroupBox(QStringLiteral("Характеристика лесосеки "), page);
    CutKindEdit = Lookup(infoGroup, "CutKindEdit");
    ForestCategoryEdit = Lookup(infoGroup, "ForestCategoryEdit");
    ForestTypeEdit = Lookup(infoGroup, "ForestTypeEdit");
    MainSpicesEdit = Lookup(infoGroup, "MainSpicesEdit");
    // Age is limited to 1 through 256 and the tax rank below to 1 through 5.
    AgeEdit = MakeRangedEdit(infoGroup, "AgeEdit", QStringLiteral(",0;(,0)"), 1, 256, true);
    TaxesRankEdit = MakeRangedEdit(infoGroup, "TaxesRankEdit", QStringLiteral(",0;(,0)"), 1, 5, true);
    TaxesRankCheckBtn = new QPushButton(QStringLiteral("Проверить ..."), infoGroup);
    TaxesRankCheckBtn->setObjectName(QStringLiteral("TaxesRankCheckBtn"));
    RankCheckedL = MakeStatusLabel(infoGroup, "RankCheckedL");
    PollutedEdit =
        new QCheckBox(QStringLiteral("Наличие загрязнения от 15 до 40 Ки/кв.км и более"), infoGroup);
    PollutedEdit->setObjectName(QStringLiteral("PollutedEdit"));
    HardAccessedEdit = new QCheckBox(QStringLiteral("Труднодоступная лесосека"), infoGroup);
    HardAccessedEdit->setObjectName(QStringLiteral("HardAccessedEdit"));
    BuildingEdit = new QCheckBox(QStringLiteral("Для целей строительства"), infoGroup);
    BuildingEdit->setObjectName(QStringLiteral("BuildingEdit"));
    auto* rankRow = new QHBoxLayout;
    rankRow->addWidget(TaxesRankCheckBtn);
    rankRow->addWidget(RankCheckedL, 1);
    auto* infoGrid = new QGridLayout(infoGroup);
    AddRow(infoGrid, 0, QStringLiteral("Вид рубки леса:"), CutKindEdit);
    AddRow(infoGrid, 1, QStringLiteral("Категория:"), ForestCategoryEdit);
    AddRow(infoGrid, 2, QStringLiteral("Тип леса:"), ForestTypeEdit);
    AddRow(infoGrid, 3, QStringLiteral("Главная порода:"), MainSpicesEdit);
    AddRow(infoGrid, 4, QStringLiteral("Возраст, лет:"), AgeEdit);
    AddRow(infoGrid, 5, QStringLiteral("Разряд такс:"), TaxesRankEdit);
    // The check button and its status label go under the fields in column 1, leaving the label
    // column empty on that row.
    infoGrid->addLayout(rankRow, 6, 1);
    // The check boxes span columns 0 and 1 so their long captions can use the label column as
    // well.
    infoGrid->addWidget(PollutedEdit, 7, 0, 1, 2);
    infoGrid->addWidget(HardAccessedEdit, 8, 0, 1, 2);
    infoGrid->addWidget(BuildingEdit, 9, 0, 1, 2);
    infoGrid->setColumnStretch(1, 1);

    auto* discountGroup = new QGroupBox(QStringLiteral(" Скидка и надбавка к таксам "), page);
    // The discount is held from 0 to 49.9 percent.
    DiscountEdit = MakeRangedEdit(discountGroup, "DiscountEdit", QStringLiteral(",0.0##;(,0)"), 0, 49.9);
    UserCoefficientEdit =
        MakeRangedEdit(discountGroup, "UserCoefficientEdit", QStringLiteral(",0.0000;(,0)"), 0, 10000);
    auto* discountGrid = new QGridLayout(discountGroup);
    AddRow(discountGrid, 0, QStringLiteral("Скидка, %:"), DiscountEdit);
    AddRow(discountGrid, 1, QStringLiteral("Коэффициент:"), UserCoefficientEdit);
    // A coefficient of 0 would make every valuation of the cut cost nothing: an emptied box keeps its value.
    UserCoefficientEdit->SetEmptyKeepsValue(true);
    discountGrid->setColumnStretch(1, 1);

    auto* inspectionGroup = new QGroupBox(QStringLiteral(" Освидетельствование "), page);
    InspectionDateEdit = DateBox(inspectionGroup, "InspectionDateEdit");
    auto* inspectionGrid = new QGridLayout(inspectionGroup);
    AddRow(inspectionGrid, 0, QStringLiteral("Дата проведения:"), InspectionDateEdit);
    inspectionGrid->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(discountGroup);
    right->addWidget(inspectionGroup);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(infoGroup);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    // Extra width is split 3 to 2: of 500 spare pixels the left column gets 300 and the right one
    // 200.
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    QWidget* order[] = {CutKindEdit,   ForestCategoryEdit,  ForestTypeEdit,    MainSpicesEdit,   AgeEdit,
                        TaxesRankEdit, TaxesRankCheckBtn,   PollutedEdit,      HardAccessedEdit, BuildingEdit,
                        DiscountEdit,  UserCoefficientEdit, InspectionDateEdit};
    // 13 widgets, so 12 calls link them from the page's first field to the inspection date.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

QWidget* TFormItemProperty::CreateSpicesPage()
{
    auto* page = new QWidget;

    auto* spicesGroup =
        new QGroupBox(QStringLiteral("Сведения о заготовке древесины и сумме доплаты "), page);
    SpicesGrid = new DataGrid(spicesGroup);
    SpicesGrid->setObjectName(QStringLiteral("SpicesGrid"));
    // Neither a filter row nor sorting is offered on this grid.
    SpicesGrid->SetFilterRowVisible(false);
    SpicesGrid->SetSortingEnabled(false);
    // Each entry gives a field name, a title and a width; the number fit below treats that width
    // as the column's minimum. Every column but "Порода" has FooterKind::Sum.
    SpicesGrid->SetColumns({
        {QStringLiteral("Spices"), QStringLiteral("Порода"), 92, {}, FooterKind::None, {}},
        {QStringLiteral("VolumeAllowed"),
         QStringLiteral("Объем"),
         54,
         QStringLiteral("#,##0.###"),
         FooterKind::Sum,
         {}},
        {QStringLiteral("VolumeActual"),
         QStringLiteral("Заготовлено"),
         73,
         QStringLiteral("#,##0.###"),
         FooterKind::Sum,
         {}},
        {QStringLiteral("VolumeOver"),
         QStringLiteral("Сверх"),
         63,
         QStringLiteral("#,##0.###"),
         FooterKind::Sum,
         {}},
        {QStringLiteral("Cost"), QStringLiteral("Цена"), 63, QStringLiteral("#0.00"), FooterKind::Sum,
         QStringLiteral("#0.00")},
        {QStringLiteral("CostAverage"), QStringLiteral("Средняя"), 73, QStringLiteral("#0.0000"),
         FooterKind::Sum, QStringLiteral("#,##0.00")},
        {QStringLiteral("CostToPay"), QStringLiteral("Доплата"), 73, QStringLiteral("#0.0000"),
         FooterKind::Sum, QStringLiteral("#,##0.00")},
    });
    // No title and no figure shows cut short: every column is as wide as its title, the widest
    // figure of its cells and the one of its footer, and at least its width above, again whenever
    // the lines change. The last column takes what the grid has left.
    const auto fitColumns = [grid = SpicesGrid] {
        // Cells are measured in the view's font; the footer is measured in its own font further
        // down, since the two can differ.
        const QFontMetrics metrics = grid->View()->fontMetrics();
        // The view's model may be absent; the shown check then leaves only titles and footers to
        // measure.
        const QAbstractItemModel* shown = grid->View()->model();
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            const GridColumn& definition = grid->Columns().at(static_cast<std::size_t>(column));
            // The title gets 16 pixels of margin, cells and footer get 12. For "Цена" at width 63,
            // a title of 30 pixels gives 46, a footer of 70 gives 82 and cells of at most 50 give
            // 62, so the column becomes 82.
            int needed = std::max(definition.Width, metrics.horizontalAdvance(definition.Title) + 16);
            needed = std::max(needed, grid->Footer()->fontMetrics().horizontalAdvance(grid->FooterText(column)) + 12);
            for (int row = 0; shown && row < shown->rowCount(); ++row)
                needed = std::max(needed,
                                  metrics.horizontalAdvance(shown->index(row, column).data().toString()) + 12);
            grid->SetColumnWidth(column, needed);
        }
    };
    // Run once before any model is set, so the columns already fit their titles and empty footers.
    fitColumns();
    SpicesGrid->Header()->setStretchLastSection(true);
    // Without DMSpices the grid is left without a data model.
    if (DMSpices)
        SpicesGrid->SetModel(&DMSpices->DSSpices());
    // Once the grid and its footer have taken a change of the lines in.
    QAbstractItemModel* shown = SpicesGrid->View()->model();
    // Queued, so the fit runs after the other slots of the same signal, the footer's sums among
    // them, have updated; SpicesGrid as context drops these connections when the grid goes.
    connect(shown, &QAbstractItemModel::modelReset, SpicesGrid, fitColumns, Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::layoutChanged, SpicesGrid, fitColumns, Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::rowsInserted, SpicesGrid, fitColumns, Qt::QueuedConnection);
    connect(shown, &QAbstractItemModel::rowsRemoved, SpicesGrid, fitColumns, Qt::QueuedConnection);
    // An edited volume or cost changes both its cell and the footer total, so it refits too.
    connect(shown, &QAbstractItemModel::dataChanged, SpicesGrid, fitColumns, Qt::QueuedConnection);
    SpicesAddBtn = new QPushButton(QStringLiteral("Добавить"), spicesGroup);
    SpicesAddBtn->setObjectName(QStringLiteral("SpicesAddBtn"));
    SpicesEditBtn = new QPushButton(QStringLiteral("Изменить"), spicesGroup);
    SpicesEditBtn->setObjectName(QStringLiteral("SpicesEditBtn"));
    SpicesDeleteBtn = new QPushButton(QStringLiteral("Удалить"), spicesGroup);
    SpicesDeleteBtn->setObjectName(QStringLiteral("SpicesDeleteBtn"));
    auto* spicesButtons = new QVBoxLayout;
    spicesButtons->addWidget(SpicesAddBtn);
    spicesButtons->addWidget(SpicesEditBtn);
    spicesButtons->addWidget(SpicesDeleteBtn);
    // The stretch holds the three buttons together at the top of their column, beside the grid.
    spicesButtons->addStretch();
    auto* spicesLayout = new QHBoxLayout(spicesGroup);
    spicesLayout->addWidget(SpicesGrid, 1);
    spicesLayout->addLayout(spicesButtons);

    auto* noteGroup = new QGroupBox(QStringLiteral(" Примечания "), page);
    NoteEdit = new QPlainTextEdit(noteGroup);
    NoteEdit->setObjectName(QStringLiteral("NoteEdit"));
    // Keeping the bar always on means the text width never changes when the note grows past the
    // visible lines.
    NoteEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on instead of typing a tab character, so the keyboard can leave the note as it
    // leaves the other fields.
    NoteEdit->setTabChangesFocus(true);
    // Four lines of the current font, so the minimum follows whatever font the system gives.
    NoteEdit->setMinimumHeight(NoteEdit->fontMetrics().lineSpacing() * 4);
    NoteEdit->setAccessibleName(QStringLiteral("Примечания"));
    TextEntryGuard::Guard(NoteEdit, CutsFieldSize(CutsColumn::Note));
    auto* noteLayout = new QVBoxLayout(noteGroup);
    noteLayout->addWidget(NoteEdit);

    auto* layout = new QVBoxLayout(page);
    // The lines grid takes three shares of extra height against one for the note.
    layout->addWidget(spicesGroup, 3);
    layout->addWidget(noteGroup, 1);

    // Tab goes from the grid through its three buttons down to the note.
    QWidget::setTabOrder(SpicesGrid, SpicesAddBtn);
    QWidget::setTabOrder(SpicesAddBtn, SpicesEditBtn);
    QWidget::setTabOrder(SpicesEditBtn, SpicesDeleteBtn);
    QWidget::setTabOrder(SpicesDeleteBtn, NoteEdit);
    return page;
}

} // namespace stumpex
