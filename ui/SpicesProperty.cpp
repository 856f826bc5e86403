/*
 * Edits one species line in a dialog. SetValue loads the line into the controls and into a working
 * copy, FItem. Each committed numeric entry runs Recalculate, which reads the controls back into
 * FItem, checks the derived figures against the range of money, and then shows either the results
 * or the error. The cost buttons open the cost dialog on a copy of FItem's calculation, with a
 * discount coefficient built from the cut's TInfo; a confirmed calculation replaces the price and
 * the harvested volume. accept commits the focused box, refuses while a range error stands and
 * asks when the calculation was made for another species; GetValue then writes everything back.
 */
#include "ui/SpicesProperty.h"

#include "data/ForestryItems.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/LookupList.h"
#include "platform/widgets/NumericEdit.h"
#include "ui/DialogControls.h"
#include "ui/SpicesCostProperty.h"
#include "platform/widgets/TextFromStart.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace stumpex {

namespace {

const QString VolumeFormat = QStringLiteral(",0.###;(,0)");
const QString PriceFormat = QStringLiteral(",0.00;(,0)");
const QString ResultMoneyFormat = QStringLiteral(",0.0000;(,0)");
// Below this a volume counts as none, as the line itself reckons.
constexpr long double NoVolume = 0.00000001L;

// True for NaN, infinities and any magnitude over the largest Money. It compares absolute values,
// so negative figures beyond the range are caught too.
bool BeyondMoney(long double value)
{
    return !std::isfinite(value) || std::fabs(value) > Money::Max().ToReal();
}

} // namespace

TFormSpicesProperty::TFormSpicesProperty(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSpicesProperty"));
    setWindowTitle(QStringLiteral("Свойства породы"));
    SetDialogFrame(this);

    SpicesBox = new LookupList(this);
    SpicesBox->setObjectName(QStringLiteral("SpicesBox"));
    SpicesBox->setMaxVisibleItems(28);
    // As wide as the longest name the species catalog keeps (20 letters), so none is cut.
    SpicesBox->setMinimumContentsLength(20);
    // Without the catalogs module the box stays empty; the line's code and name still survive
    // through FLoadedSpices and FLoadedName in ReadItem.
    if (DMForestry)
        SpicesBox->SetSource(&DMForestry->DSSpices(), QStringLiteral("ID"), QStringLiteral("Name"));
    VolumeAllowedEdit = MakeNumericEdit(this, "VolumeAllowedEdit", VolumeFormat);
    VolumeActualEdit = MakeNumericEdit(this, "VolumeActualEdit", VolumeFormat);
    // The three result boxes are written only by Recalculate and are left out of the tab order
    // below.
    VolumeOverEdit = MakeResultEdit(this, "VolumeOverEdit", VolumeFormat);
    PriceEdit = MakeNumericEdit(this, "PriceEdit", PriceFormat);
    AveragePriceEdit = MakeResultEdit(this, "AveragePriceEdit", ResultMoneyFormat);
    ToPayEdit = MakeResultEdit(this, "ToPayEdit", ResultMoneyFormat);

    AddBtn = new QPushButton(QStringLiteral("Добавить расчет ..."), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    EditBtn = new QPushButton(QStringLiteral("Изменить расчет ..."), this);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    DeleteBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    OKBtn = new QPushButton(QStringLiteral("ОК"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    ErrorL = MakeStatusLabel(this, "ErrorL", true);
    ErrorL->hide();
    EntryStatusL = MakeEntryStatusLine(this);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {{"Порода:", SpicesBox},
                                                     {"Объем по л/б (м.куб.):", VolumeAllowedEdit},
                                                     {"Заготовлено (м.куб.):", VolumeActualEdit},
                                                     {"Дополнительное заготовлено (м.куб.):", VolumeOverEdit},
                                                     {"Цена по МОЛ л/б (руб.)", PriceEdit},
                                                     {"Средняя цена: (руб/м.куб.)", AveragePriceEdit},
                                                     {"Подлежит к доплате (руб.)", ToPayEdit}};
    int row = 0;
    for (const auto& [text, box] : rows) {
        grid->addWidget(MakeLabel(this, QString::fromUtf8(text), box), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    auto* costButtons = new QVBoxLayout;
    costButtons->addWidget(AddBtn);
    costButtons->addWidget(EditBtn);
    costButtons->addWidget(DeleteBtn);
    costButtons->addStretch();
    // The cost buttons take a third column spanning every row the loop added (row ends at 7).
    grid->addLayout(costButtons, 0, 2, row, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ErrorL);
    layout->addWidget(EntryStatusL);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(505, 254);

    // Tabbing walks only the boxes the user types into, then the buttons; the result boxes and the
    // labels are skipped.
    QWidget* order[] = {SpicesBox, VolumeAllowedEdit, VolumeActualEdit, PriceEdit, AddBtn, EditBtn, DeleteBtn,
                        OKBtn,     CancelBtn};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Results follow a committed entry, not each keystroke.
    for (NumericEdit* box : {VolumeAllowedEdit, VolumeActualEdit, PriceEdit})
        connect(box, &NumericEdit::Committed, this, &TFormSpicesProperty::Recalculate);
    // Add and Edit share EditCost. The flag must match whether a calculation exists, otherwise the
    // call does nothing.
    connect(AddBtn, &QPushButton::clicked, this, [this] { EditCost(true); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditCost(false); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TFormSpicesProperty::DropCost);
    connect(OKBtn, &QPushButton::clicked, this, &TFormSpicesProperty::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormSpicesProperty::reject);
    FEntryStatus = new EntryStatus(this, EntryStatusL);

    ShowTextsFromStart(*this);
    SpicesBox->setFocus();
}

void TFormSpicesProperty::SetValue(const TSpicesItem& AItem, const TInfo& AInfo)
{
    // Only the pointer is kept: EditCost and DiscountCoefficient read it later, so AInfo must
    // outlive the dialog.
    FInfo = &AInfo;
    // FSpices starts as the line's species; EditCost moves it to the species chosen when
    // calculating, and accept compares the box against it.
    FSpices = AItem.SpicesID();
    FLoadedSpices = AItem.SpicesID();
    FLoadedName = AItem.Spices();
    // A code the catalog does not list (a damaged catalog) stays, shown as such, with its name.
    SpicesBox->LoadKey(AItem.SpicesID());
    VolumeAllowedEdit->SetValue(AItem.Allowed());
    VolumeActualEdit->SetValue(AItem.Actual());
    PriceEdit->SetMoney(AItem.Price());
    // FItem gets the whole line, including its cost calculation, before Recalculate overwrites the
    // fields the controls hold.
    FItem.Assign(AItem);
    Recalculate();
    UpdateCostButtons();
}

void TFormSpicesProperty::GetValue(TSpicesItem& AItem) const
{
    ReadItem(AItem);
    // The calculation comes from FItem, not from the controls, since only EditCost and DropCost
    // change it.
    AItem.Cost().Assign(FItem.Cost());
}

void TFormSpicesProperty::ReadItem(TSpicesItem& AItem) const
{
    // An unlisted key falls back to the loaded code, and then the loaded name is kept instead of
    // the box's text.
    AItem.SetSpicesID(SpicesBox->Key().value_or(FLoadedSpices));
    AItem.SetSpices(SpicesBox->KeyListed() ? SpicesBox->ShownText() : FLoadedName);
    AItem.SetAllowed(VolumeAllowedEdit->Value());
    AItem.SetActual(VolumeActualEdit->Value());
    // An empty optional means the typed price cannot be held as Money. The throw is caught by
    // Recalculate or EditCost.
    const std::optional<Money> price = PriceEdit->MoneyValue();
    if (!price)
        throw Error(QStringLiteral("Цена выходит за допустимые пределы денежной суммы."));
    AItem.SetPrice(*price);
}

QString TFormSpicesProperty::LineRangeError(const TSpicesItem& AItem)
{
    // The same steps as the line's own PriceAverage and ToPay, carried without a limit.
    long double divisor = 0;
    if (AItem.Allowed() > NoVolume)
        divisor = AItem.Allowed();
    else if (AItem.Actual() > NoVolume)
        divisor = AItem.Actual();
    if (divisor == 0)
        return {};
    // Divides the raw price in long double, so an average beyond Money is reported here instead of
    // being saturated by PriceAverage.
    const long double average = AItem.Price().ToReal() / divisor;
    if (BeyondMoney(average))
        return QStringLiteral(
            "Средняя цена выходит за допустимые пределы денежной суммы: проверьте объем и цену.");
    // Uses the line's own average, already known to be in range, times the over-harvested volume.
    const long double toPay = AItem.PriceAverage().ToReal() * static_cast<long double>(AItem.Over());
    if (BeyondMoney(toPay))
        return QStringLiteral(
            "Сумма к доплате выходит за допустимые пределы денежной суммы: проверьте объемы и цену.");
    return {};
}

void TFormSpicesProperty::Recalculate()
{
    try {
        // When the price is beyond money, ReadItem throws after storing species and volumes, so
        // FItem keeps its previous price and the message becomes the range error.
        ReadItem(FItem);
        FRangeError = LineRangeError(FItem);
    } catch (const Error& error) {
        FRangeError = error.Message();
    }
    if (FRangeError.isEmpty()) {
        VolumeOverEdit->SetValue(FItem.Over());
        AveragePriceEdit->SetMoney(FItem.PriceAverage());
        ToPayEdit->SetMoney(FItem.ToPay());
        ErrorL->hide();
    } else {
        // The over-harvested volume is still shown; the money results are blanked so no saturated
        // figure appears.
        VolumeOverEdit->SetValue(FItem.Over());
        AveragePriceEdit->setText(QString());
        ToPayEdit->setText(QString());
        ErrorL->setText(FRangeError);
        ErrorL->show();
    }
}

double TFormSpicesProperty::DiscountCoefficient()
{
    // No null check here: EditCost, the only caller, returns early while FInfo is null.
    const TInfo& info = *FInfo;
    FDiscounter.SetAge(info.Age());
    FDiscounter.SetBuilding(info.Building());
    FDiscounter.SetCutKind(info.CutKind());
    FDiscounter.SetDiscount(info.Discount());
    FDiscounter.SetForestCategory(info.ForestCategory());
    FDiscounter.SetForestType(info.ForestType());
    FDiscounter.SetHardAccessed(info.HardAccessed());
    FDiscounter.SetMainSpices(info.MainSpices());
    FDiscounter.SetPolluted(info.Polluted());
    FDiscounter.SetUserCoefficient(info.UserCoefficient());
    // Uses the species now in the box, so the coefficient matches the calculation about to be
    // made.
    FDiscounter.SetSpices(SpicesBox->Key().value_or(FLoadedSpices));
    return FDiscounter.Coefficient();
}

void TFormSpicesProperty::UpdateCostButtons()
{
    // Exactly one of Add and Edit is enabled at a time; Delete follows Edit.
    const bool has = FItem.Cost().HasValue();
    AddBtn->setEnabled(!has);
    EditBtn->setEnabled(has);
    DeleteBtn->setEnabled(has);
}

void TFormSpicesProperty::EditCost(bool AAdd)
{
    // Adding over an existing calculation, editing a missing one, or any call before SetValue is
    // ignored.
    if (FInfo == nullptr || FItem.Cost().HasValue() == AAdd)
        return;
    try {
        // The calculation is tried on a copy: an error on the way leaves the line's own alone.
        TCostItem cost;
        cost.Assign(FItem.Cost());
        cost.SetTaxesCoef(DiscountCoefficient());
        // From here the calculation belongs to the species now chosen.
        FSpices = SpicesBox->Key().value_or(FLoadedSpices);
        TFormSpicesCostProperty dialog(this);
        // FDiscounter.Info() reflects the settings DiscountCoefficient just made, so that call
        // must come first.
        dialog.SetValues(cost, FDiscounter.Info(), FSpices, FInfo->TaxesRank());
        // A cancelled calculation leaves FItem and the boxes untouched.
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.GetValues(cost);
        cost.SetHasValue(true);
        const Money total = cost.Cost();
        FItem.Cost().Assign(cost);
        // The confirmed calculation supplies the price and the harvested volume; Recalculate then
        // reads them back into FItem.
        PriceEdit->SetMoney(total);
        VolumeActualEdit->SetValue(cost.Volume().Total());
        Recalculate();
        UpdateCostButtons();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
}

void TFormSpicesProperty::DropCost()
{
    // The calculation's data stays in FItem, only marked absent. GetValue still copies it, and a
    // later Add starts from it.
    FItem.Cost().SetHasValue(false);
    UpdateCostButtons();
}

void TFormSpicesProperty::accept()
{
    // A value still being typed in the focused box is committed first, so the checks below see it.
    if (auto* box = qobject_cast<NumericEdit*>(focusWidget()))
        box->Commit();
    // While the entry status holds the closing, the dialog stays open.
    if (FEntryStatus->HoldsClosing())
        return;
    Recalculate();
    // A range error keeps the dialog open after telling the user.
    if (!FRangeError.isEmpty()) {
        ShowError(FRangeError);
        return;
    }
    // Asks only when a calculation exists and the species was changed after it was made; any
    // answer but Yes keeps the dialog open.
    if (FItem.Cost().HasValue() && SpicesBox->Key().value_or(FLoadedSpices) != FSpices) {
        MessageRequest question;
        question.icon = MessageIcon::Question;
        question.caption = QStringLiteral("Подтверждение");
        question.text =
            QStringLiteral("Расчет стоимости древесины выполнялся для другой породы. Продолжить?");
        question.buttons = MessageButton::Yes | MessageButton::No;
        question.defaultButton = MessageButton::Yes;
        if (ShowMessage(question) != MessageButton::Yes)
            return;
    }
    QDialog::accept();
}

bool ShowSpicesProperty(TSpicesItem& AItem, const TInfo& AInfo, QWidget* parent)
{
    TFormSpicesProperty dialog(parent);
    dialog.SetValue(AItem, AInfo);
    // GetValue runs only on OK, so a cancelled dialog leaves AItem unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetValue(AItem);
    return true;
}

} // namespace stumpex
