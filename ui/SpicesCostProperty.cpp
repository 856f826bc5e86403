/*
 * Runs the timber cost dialog: the constructor builds two level grids of volume and rate boxes
 * with three result boxes, and connects every typed box to Recalculate. SetValues loads a copy of
 * the calculation into FCostItem with recalculation held off, then works it out once. After that
 * each change reads all ten boxes back into FCostItem and refreshes the commercial volume, the
 * total and the cost, or keeps the error text in FCostError. LoadTaxes fills the rate boxes from
 * the rate table for the species and rank given to SetValues. accept commits the focused box and
 * stays open while an entry is held or the cost is in error.
 */
#include "ui/SpicesCostProperty.h"

#include "config/PathFinder.h"
#include "config/StxOptions.h"
#include "config/TaxesTables.h"
#include "model/TaxesStore.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/NumericEdit.h"
#include "ui/DialogControls.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stumpex {

namespace {

const QString VolumeFormat = QStringLiteral(",0.0###;(,0)");
const QString MoneyFormat = QStringLiteral(",0.00;(,0)");
// Upper bound of each typed volume box; the rate boxes are bounded by TTaxesStore::HighestRate
// instead.
constexpr double BoxLimit = 100000.0;

// The rates of a calculation as money; throws when a box holds more than money can.
Money RateOf(const NumericEdit& box)
{
    // An empty answer means the box holds a figure Money cannot represent; the Error is caught by
    // Recalculate and LoadTaxes, and passes out of GetValues to its caller.
    const std::optional<Money> rate = box.MoneyValue();
    if (!rate)
        throw Error(QStringLiteral("Такса выходит за допустимые пределы денежной суммы."));
    return *rate;
}

} // namespace

TFormSpicesCostProperty::TFormSpicesCostProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSpicesCostProperty"));
    setWindowTitle(QStringLiteral("Расчет стоимости древесины"));
    SetDialogFrame(this);

    auto* volumes = new QGroupBox(QStringLiteral(" Объем заготовки древесины "), this);
    auto* taxes = new QGroupBox(QStringLiteral("Таксы и цена "), this);

    // The commercial volume, total and cost boxes are made by MakeResultEdit and written only by
    // Recalculate, never read back by ReadBoxes.
    VolumeBigEdit = MakeRangedEdit(volumes, "VolumeBigEdit", VolumeFormat, 0, BoxLimit);
    VolumeMedEdit = MakeRangedEdit(volumes, "VolumeMedEdit", VolumeFormat, 0, BoxLimit);
    VolumeSmlEdit = MakeRangedEdit(volumes, "VolumeSmlEdit", VolumeFormat, 0, BoxLimit);
    VolumeTimberEdit = MakeResultEdit(volumes, "VolumeTimberEdit", VolumeFormat);
    VolumeFireWoodEdit = MakeRangedEdit(volumes, "VolumeFireWoodEdit", VolumeFormat, 0, BoxLimit);
    VolumeCrownEdit = MakeRangedEdit(volumes, "VolumeCrownEdit", VolumeFormat, 0, BoxLimit);
    VolumeTotalEdit = MakeResultEdit(volumes, "VolumeTotalEdit", VolumeFormat);
    TaxesBigEdit = MakeRangedEdit(taxes, "TaxesBigEdit", MoneyFormat, 0, TTaxesStore::HighestRate);
    TaxesMedEdit = MakeRangedEdit(taxes, "TaxesMedEdit", MoneyFormat, 0, TTaxesStore::HighestRate);
    TaxesSmlEdit = MakeRangedEdit(taxes, "TaxesSmlEdit", MoneyFormat, 0, TTaxesStore::HighestRate);
    TaxesFireWoodEdit = MakeRangedEdit(taxes, "TaxesFireWoodEdit", MoneyFormat, 0, TTaxesStore::HighestRate);
    TaxesCrownEdit = MakeRangedEdit(taxes, "TaxesCrownEdit", MoneyFormat, 0, TTaxesStore::HighestRate);
    CostEdit = MakeResultEdit(taxes, "CostEdit", MoneyFormat);

    // Both groups have seven rows, so the rows of the two sides stand level; the right side's
    // fourth row is an empty box-sized gap.
    auto* volumeGrid = new QGridLayout(volumes);
    const std::pair<const char*, NumericEdit*> volumeRows[] = {
        {"Крупная деловая (м.куб.):", VolumeBigEdit}, {"Средняя деловая (м.куб.):", VolumeMedEdit},
        {"Мелкая деловая (м.куб.):", VolumeSmlEdit},  {"Итого деловая (м.куб.):", VolumeTimberEdit},
        {"Дровяная (м.куб.):", VolumeFireWoodEdit},   {"Ликвид из кроны (м.куб.):", VolumeCrownEdit},
        {"ВСЕГО (м.куб.):", VolumeTotalEdit}};
    int row = 0;
    for (const auto& [text, box] : volumeRows) {
        volumeGrid->addWidget(MakeLabel(volumes, QString::fromUtf8(text), box), row, 0);
        volumeGrid->addWidget(box, row, 1);
        ++row;
    }
    auto* taxesGrid = new QGridLayout(taxes);
    const std::pair<const char*, NumericEdit*> taxesRows[] = {
        {"Крупная деловая (руб./м.куб.):", TaxesBigEdit},
        {"Средняя деловая (руб./м.куб.):", TaxesMedEdit},
        {"Мелкая деловая (руб./м.куб.):", TaxesSmlEdit},
        {nullptr, nullptr},
        {"Дровяная (руб./м.куб.):", TaxesFireWoodEdit},
        {"Ликвид из кроны (руб./м.куб.):", TaxesCrownEdit},
        {"Стоимость ВСЕГО (руб.):", CostEdit}};
    row = 0;
    for (const auto& [text, box] : taxesRows) {
        if (box) {
            taxesGrid->addWidget(MakeLabel(taxes, QString::fromUtf8(text), box), row, 0);
            taxesGrid->addWidget(box, row, 1);
        } else {
            // The gap takes the height of the commercial volume box, the box standing in the same
            // row on the left, so the rows below stay level.
            taxesGrid->setRowMinimumHeight(row, VolumeTimberEdit->sizeHint().height());
        }
        ++row;
    }
    // Rows 0 to 6 are filled, so row 7 takes the spare height of both groups and keeps their rows
    // at the top and level with each other.
    volumeGrid->setRowStretch(7, 1);
    taxesGrid->setRowStretch(7, 1);

    GetTaxesBtn = new QPushButton(QStringLiteral("Получить таксы"), this);
    GetTaxesBtn->setObjectName(QStringLiteral("GetTaxesBtn"));
    InfoLabel = MakeLabel(this, QStringLiteral("Скидка или надбавка к таксам:"));
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    LoadTaxesStatusL = MakeStatusLabel(this, "LoadTaxesStatusL");
    LoadTaxesStatusL->setText(QStringLiteral("    "));
    InfoL = MakeStatusLabel(this, "InfoL");
    InfoL->setWordWrap(true);
    InfoL->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At least five lines tall, and the only widget with stretch in the main column, so the
    // caller's explanation is what grows with the dialog.
    InfoL->setMinimumHeight(InfoL->fontMetrics().lineSpacing() * 5);
    InfoL->setFrameShape(QFrame::StyledPanel);
    CostErrorL = MakeStatusLabel(this, "CostErrorL", true);
    CostErrorL->hide();
    EntryStatusL = MakeEntryStatusLine(this);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(volumes);
    groups->addWidget(taxes);
    auto* fetchRow = new QHBoxLayout;
    fetchRow->addStretch();
    fetchRow->addWidget(GetTaxesBtn);
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(InfoLabel);
    infoRow->addStretch();
    infoRow->addWidget(LoadTaxesStatusL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(fetchRow);
    layout->addLayout(infoRow);
    layout->addWidget(InfoL, 1);
    layout->addWidget(CostErrorL);
    layout->addWidget(EntryStatusL);
    layout->addLayout(buttons);
    setMinimumSize(540, 430);

    // The reading order: the volumes from top to bottom, then the rates, then the buttons.
    QWidget* order[] = {VolumeBigEdit, VolumeMedEdit, VolumeSmlEdit, VolumeFireWoodEdit, VolumeCrownEdit,
                        TaxesBigEdit,  TaxesMedEdit,  TaxesSmlEdit,  TaxesFireWoodEdit,  TaxesCrownEdit,
                        GetTaxesBtn,   OkBtn,         CancelBtn};
    // Each widget points Tab at the next; the result boxes are left out, so Tab never stops on
    // them.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Only the ten typed boxes are connected: the result boxes Recalculate writes cannot start
    // another Recalculate.
    for (NumericEdit* box : {VolumeBigEdit, VolumeMedEdit, VolumeSmlEdit, VolumeFireWoodEdit, VolumeCrownEdit,
                             TaxesBigEdit, TaxesMedEdit, TaxesSmlEdit, TaxesFireWoodEdit, TaxesCrownEdit}) {
        connect(box, &NumericEdit::ValueChanged, this, &TFormSpicesCostProperty::Recalculate);
        // Enter presses "OK", the default button, once the entry is taken.
        box->SetEnterPassesOn(true);
    }
    // Only "OK" is pressed by Enter, wherever the focus is.
    GetTaxesBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    connect(GetTaxesBtn, &QPushButton::clicked, this, &TFormSpicesCostProperty::LoadTaxes);
    connect(OkBtn, &QPushButton::clicked, this, &TFormSpicesCostProperty::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormSpicesCostProperty::reject);
    // Made once every box exists; accept asks it whether closing is held.
    FEntryStatus = new EntryStatus(this, EntryStatusL);

    VolumeBigEdit->setFocus();
}

void TFormSpicesCostProperty::SetValues(const TCostItem& Value, const QString& Info, int ASpices,
                                        int ATaxesRank)
{
    // Held off while the ten boxes are filled one by one, so no Recalculate reads half-loaded
    // boxes into FCostItem; one Recalculate runs at the end with all values in.
    FEnableCalculate = false;
    FSpices = ASpices;
    InfoL->setText(Info);
    FTaxesRank = ATaxesRank;
    // The working copy carries the caller's coefficient into every Recalculate and counts as
    // present even when Value does not.
    FCostItem.Assign(Value);
    FCostItem.SetHasValue(true);
    // A calculation that is not yet present reads as zeros, so a new one starts from 0.
    const bool present = Value.HasValue();
    VolumeBigEdit->SetValue(present ? Value.Volume().Big() : 0.0);
    VolumeMedEdit->SetValue(present ? Value.Volume().Med() : 0.0);
    VolumeSmlEdit->SetValue(present ? Value.Volume().Sml() : 0.0);
    VolumeFireWoodEdit->SetValue(present ? Value.Volume().FireWood() : 0.0);
    VolumeCrownEdit->SetValue(present ? Value.Volume().Crown() : 0.0);
    // A new calculation shows the rates of a default-constructed TTaxes.
    const TTaxes none;
    ShowTaxes(present ? Value.Taxes() : none);
    FEnableCalculate = true;
    Recalculate();
}

void TFormSpicesCostProperty::GetValues(TCostItem& Value) const
{
    // Reads the boxes as the user left them, not FCostItem; a rate beyond money throws out to the
    // caller.
    ReadBoxes(Value);
}

QString TFormSpicesCostProperty::TaxesFileName()
{
    // The same answer the options dialog and the command line give: a table the settings file
    // names, or one chosen under its file name, the user's copy first.
    if (PathFinder && StxOptions)
        return ChosenTaxesFile(*StxOptions, *PathFinder);
    return PathFinder ? PathFinder->TaxesDir() : QString();
}

QString TFormSpicesCostProperty::MissingTaxesMessage()
{
    // Said by the table's name and every place it is looked for: the path of the program folder
    // alone sent an administrator where an office table never was.
    if (!StxOptions || StxOptions->TaxesSelected().isEmpty())
        return QStringLiteral("Таблица такс не выбрана: выберите ее в окне «Параметры».");
    return QStringLiteral("Файл такс не найден: выбранной таблицы такс «%1» (файл %2) нет ни в папке пользователя, ни "
                          "в папке организации, ни в папке программы.")
        .arg(StxOptions->TaxesSelected(), StxOptions->TaxesFileName());
}

void TFormSpicesCostProperty::accept()
{
    // A figure still being typed is committed first, so Enter on a box and a click on OK both
    // judge the entry the user sees.
    if (auto* box = qobject_cast<NumericEdit*>(focusWidget()))
        box->Commit();
    if (FEntryStatus->HoldsClosing())
        return;
    // Worked out again from the committed boxes, so FCostError matches what would be returned.
    Recalculate();
    if (!FCostError.isEmpty()) {
        ShowError(FCostError);
        return;
    }
    QDialog::accept();
}

// The five volumes are written before any rate, so a rate beyond money throws after the volumes
// and any earlier rates are already in Value.
void TFormSpicesCostProperty::ReadBoxes(TCostItem& Value) const
{
    TVolume& volume = Value.Volume();
    volume.SetBig(VolumeBigEdit->Value());
    volume.SetMed(VolumeMedEdit->Value());
    volume.SetSml(VolumeSmlEdit->Value());
    volume.SetFireWood(VolumeFireWoodEdit->Value());
    volume.SetCrown(VolumeCrownEdit->Value());
    TTaxes& rates = Value.Taxes();
    rates.SetBig(RateOf(*TaxesBigEdit));
    rates.SetMed(RateOf(*TaxesMedEdit));
    rates.SetSml(RateOf(*TaxesSmlEdit));
    rates.SetFireWood(RateOf(*TaxesFireWoodEdit));
    rates.SetCrown(RateOf(*TaxesCrownEdit));
}

void TFormSpicesCostProperty::Recalculate()
{
    if (!FEnableCalculate)
        return;
    try {
        // Only volumes and rates are overwritten, so FCostItem keeps the coefficient loaded in
        // SetValues and the cost always applies it.
        ReadBoxes(FCostItem);
        VolumeTimberEdit->SetValue(FCostItem.Volume().Timber());
        VolumeTotalEdit->SetValue(FCostItem.Volume().Total());
        CostEdit->SetMoney(FCostItem.Cost());
        // A clear error makes CostValid true and lets accept close the dialog.
        FCostError.clear();
        CostErrorL->hide();
    } catch (const Error& error) {
        // Never a capped figure: the cost box is emptied and the reason shown beside it.
        FCostError = error.Message();
        CostEdit->setText(QString());
        CostErrorL->setText(FCostError);
        CostErrorL->show();
    }
}

void TFormSpicesCostProperty::LoadTaxes()
{
    const QString fileName = TaxesFileName();
    try {
        // An empty name or a path that is no regular file leaves every box as it was and only
        // marks the status and tells the user.
        if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
            LoadTaxesStatusL->setText(QStringLiteral("Таксы: %1").arg(QStringLiteral("НЕ НАЙДЕНЫ")));
            ShowError(MissingTaxesMessage());
            return;
        }
        TTaxes found;
        // Starts not present; HasValue after GetTaxes decides between showing the table's rates
        // and "НЕ НАЙДЕНЫ".
        found.SetHasValue(false);
        TTaxesStore(fileName).GetTaxes(FSpices, FTaxesRank, found);
        QString status;
        if (found.HasValue()) {
            // The typed rates are read into a scratch item so FCostItem is untouched; with Big
            // typed as 120.00 and the table giving 125.50 the status is "исправлено" and the boxes
            // then show 125.50, while equal rates give "ОК".
            TCostItem typed;
            typed.SetHasValue(true);
            ReadBoxes(typed);
            status = typed.Taxes().SameValue(found) ? QStringLiteral("ОК") : QStringLiteral("исправлено");
        } else {
            status = QStringLiteral("НЕ НАЙДЕНЫ");
        }
        LoadTaxesStatusL->setText(QStringLiteral("Таксы: %1").arg(status));
        if (found.HasValue()) {
            // Kept as the last fetched rates; the boxes are only filled when the table had them,
            // so "НЕ НАЙДЕНЫ" leaves the typed rates in place.
            FTaxes.Assign(found);
            ShowTaxes(FTaxes);
        }
    } catch (const Error& error) {
        ShowError(error.Message());
    }
}

void TFormSpicesCostProperty::ShowTaxes(const TTaxes& ATaxes)
{
    TaxesBigEdit->SetMoney(ATaxes.Big());
    TaxesMedEdit->SetMoney(ATaxes.Med());
    TaxesSmlEdit->SetMoney(ATaxes.Sml());
    TaxesFireWoodEdit->SetMoney(ATaxes.FireWood());
    TaxesCrownEdit->SetMoney(ATaxes.Crown());
}

} // namespace stumpex
