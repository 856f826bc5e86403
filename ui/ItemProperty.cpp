/*
 * Edits one cut. SetValues fills the controls from a TCut, copies its species lines into the
 * DMSpices scratch module and takes a text snapshot of every control. GetValues reads the controls
 * back through ReadCut, and copies the lines from DMSpices only when FSpicesChanged is set.
 * accept, reject and ConfirmForEnd all rest on the same checks: Modified compares a fresh
 * ControlsState with the snapshot, LocationChosen needs all three location keys, and LinesFit
 * totals the changed lines. The name-list buttons find their box and their catalog list through
 * the sender's Tag property.
 */
#include "ui/ItemProperty.h"

#include "config/PathFinder.h"
#include "config/StringTable.h"
#include "data/CutItems.h"
#include "data/ForestryItems.h"
#include "data/SpicesItems.h"
#include "model/TaxesRankStore.h"
#include "platform/text/MessageBoxes.h"
#include "platform/text/TextEntry.h"
#include "platform/values/Error.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/LookupList.h"
#include "platform/widgets/NumericEdit.h"
#include "platform/widgets/TextEntryGuard.h"
#include "ui/DialogControls.h"
#include "ui/NameListBox.h"
#include "ui/ScreenFit.h"
#include "ui/SimpleProperty.h"
#include "ui/SpicesProperty.h"
#include "platform/widgets/TextFromStart.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTableView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <tuple>

namespace stumpex {

TFormItemProperty* FormItemProperty = nullptr;

namespace {

// The style sheet ShowLocationMissing puts on a location box that has no key. It is cleared when a
// later call finds the box filled, or when SetValues loads a new cut.
const QString MissingMark = QStringLiteral("QComboBox { border: 2px solid #c00000; }");

// Prefixes every result shown in RankCheckedL; for example "OK" becomes "Разряд такс: OK".
QString RankStatus(const QString& status)
{
    return QStringLiteral("Разряд такс: %1").arg(status);
}

} // namespace

TFormItemProperty::TFormItemProperty(QWidget* parent) : QDialog(parent)
{
    CreateControls();

    // Without the catalogs module the lookup boxes get no source and the name boxes stay empty,
    // but the dialog is still built.
    if (DMForestry) {
        GPLHOEdit->SetSource(&DMForestry->DSGPLHO(), QStringLiteral("GPLHOID"), QStringLiteral("Name"));
        ForestryEdit->SetSource(&DMForestry->DSForestry(), QStringLiteral("ForestryID"),
                                QStringLiteral("Name"));
        SubForestryEdit->SetSource(&DMForestry->DSSubForestry(), QStringLiteral("SubForestryID"),
                                   QStringLiteral("Name"));
        CutKindEdit->SetSource(&DMForestry->DSCutNames(), QStringLiteral("ID_CUTNAME"),
                               QStringLiteral("SHORT_NAME"));
        ForestCategoryEdit->SetSource(&DMForestry->DSForestCategory(), QStringLiteral("ID_FORESTCATEGORY"),
                                      QStringLiteral("NAME"));
        ForestTypeEdit->SetSource(&DMForestry->DSForestType(), QStringLiteral("ID_FORESTTYPE"),
                                  QStringLiteral("NAME"));
        MainSpicesEdit->SetSource(&DMForestry->DSSpicesCloned(), QStringLiteral("ID"),
                                  QStringLiteral("Name"));

        AssignTo(DMForestry->Customers(), *CustomerEditBox);
        AssignTo(DMForestry->Positions(), *PositionBox);
        AssignTo(DMForestry->Persons(), *PersonBox);
        // Sorted once here; later additions and renames are sorted again through ShowSorted.
        for (QComboBox* box : {CustomerEditBox, PositionBox, PersonBox})
            SortList(*box);
    }

    connect(GPLHOEdit, &LookupList::Picked, this, &TFormItemProperty::OnGPLHOPicked);
    // The red marks are refreshed on each key change only after a failed OK has filled the label.
    // A box therefore loses its mark as soon as it gets a key, and no marks appear while the user
    // is still choosing.
    for (LookupList* box : {GPLHOEdit, ForestryEdit, SubForestryEdit})
        connect(box, &LookupList::KeyChanged, this, [this] {
            if (!LocationMissingL->text().isEmpty())
                ShowLocationMissing();
            ShowLongPlaceNames();
        });
    // Each button and grid handler runs inside Guarded, so an Error it raises becomes an error box
    // and the dialog stays open.
    connect(TaxesRankCheckBtn, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckTaxesRank(); }); });
    connect(SpicesAddBtn, &QPushButton::clicked, this, [this] { Guarded([this] { SpicesAdd(); }); });
    connect(SpicesEditBtn, &QPushButton::clicked, this, [this] { Guarded([this] { SpicesEdit(); }); });
    connect(SpicesDeleteBtn, &QPushButton::clicked, this, [this] { Guarded([this] { SpicesDelete(); }); });
    connect(SpicesGrid, &DataGrid::RowActivated, this, [this] { Guarded([this] { SpicesEdit(); }); });

    RankCheckedL->setText(RankStatus(QStringLiteral("Не проверено")));
    UpdateSpicesButtons();
    ShowTextsFromStart(*this);
    KeepOnScreen(*this);
}

TFormItemProperty::~TFormItemProperty() = default;

void TFormItemProperty::setVisible(bool visible)
{
    // The dialog is refitted only on the change from hidden to shown, not on repeated show calls.
    // Without a parent, a null screen is passed to FitSizeOnScreen.
    if (visible && !isVisible())
        FitSizeOnScreen(*this, parentWidget() ? parentWidget()->screen() : nullptr);
    QDialog::setVisible(visible);
}

void TFormItemProperty::SetValues(const TCut& Value)
{
    // What loading the cut itself takes out (a template's text too long for its box) is said.
    FEntryStatus->Clear();
    // The association narrows the enterprises and the enterprise the districts: in this order. A
    // key the catalog does not list is kept and shown as such; below it the catalog shows the
    // rows of another association or enterprise, so the keys there are kept without looking.
    const TLocation& location = Value.Location();
    GPLHOEdit->LoadKey(location.GPLHOID());
    ForestryEdit->LoadKey(location.ForestryID(), GPLHOEdit->KeyListed());
    SubForestryEdit->LoadKey(location.SubForestryID(), ForestryEdit->KeyListed());
    // The names the cut carries stay (shown, with the catalog's in a tool tip) unless another
    // entry is picked: a document from another office keeps its own names.
    GPLHOEdit->SetStoredName(location.GPLHO());
    ForestryEdit->SetStoredName(location.Forestry());
    SubForestryEdit->SetStoredName(location.SubForestry());
    ShowLongPlaceNames();

    CustomerEditBox->setCurrentText(Value.Ticket().Customer());
    CompartmentEdit->setText(location.Compartment());
    StandEdit->setText(location.Stand());
    CutEdit->setText(location.Cut());
    TicketNumberEdit->setText(Value.Ticket().Number());
    TicketDateEdit->SetDate(Value.Ticket().IssueDate());
    YearEdit->SetValue(Value.Ticket().Year());
    CalcDateBox->SetDate(Value.CalcDate());
    PositionBox->setCurrentText(Value.PersonPosition());
    PersonBox->setCurrentText(Value.PersonName());
    NoteEdit->setPlainText(Value.Note());

    const TInfo& info = Value.Info();
    CutKindEdit->LoadKey(info.CutKind());
    ForestCategoryEdit->LoadKey(info.ForestCategory());
    ForestTypeEdit->LoadKey(info.ForestType());
    AgeEdit->SetValue(info.Age());
    TaxesRankEdit->SetValue(info.TaxesRank());
    HardAccessedEdit->setChecked(info.HardAccessed());
    PollutedEdit->setChecked(info.Polluted());
    InspectionDateEdit->SetDate(info.InspectionDate());
    BuildingEdit->setChecked(info.Building());
    DiscountEdit->SetValue(info.Discount());
    UserCoefficientEdit->SetValue(info.UserCoefficient());
    MainSpicesEdit->LoadKey(info.MainSpices());

    // The scratch module now holds the cut's lines. The grid shows them, and edits happen there
    // until GetValues copies them back.
    DMSpices->ClearSpices();
    for (int i = 0; i < Value.Count(); ++i)
        DMSpices->AddSpices(0, Value.Items(i));
    DMSpices->First();

    UpdateSpicesButtons();
    // Both flags are reset so that Modified and GetValues see only what happens after this load.
    FSpicesChanged = false;
    FChanged = false;
    RankCheckedL->setText(RankStatus(QStringLiteral("Не проверено")));
    // Marks left by a failed OK on a previous cut are cleared.
    LocationMissingL->clear();
    for (LookupList* box : {GPLHOEdit, ForestryEdit, SubForestryEdit})
        box->setStyleSheet(QString());
    // The snapshot is taken last, once every control is filled. Taken earlier, it would differ
    // from the controls and Modified would report a change right after loading.
    FLoadedState = ControlsState();
}

void TFormItemProperty::GetValues(TCut& Value)
{
    ReadCut(Value);
    // With no line added, edited or deleted, the target cut's own lines are left untouched.
    if (FSpicesChanged)
        DMSpices->GetSpicesSet(Value);
}

void TFormItemProperty::SetFirstPageActive()
{
    PCSpices->setCurrentIndex(0);
}

bool TFormItemProperty::LocationChosen() const
{
    return GPLHOEdit->HasKey() && ForestryEdit->HasKey() && SubForestryEdit->HasKey();
}

void TFormItemProperty::ReadCut(TCut& Value) const
{
    TTicket& ticket = Value.Ticket();
    ticket.SetCustomer(CustomerEditBox->currentText());
    ticket.SetNumber(TicketNumberEdit->text());
    ticket.SetIssueDate(TicketDateEdit->Date());
    ticket.SetYear(YearEdit->IntValue());

    // A box without a key leaves the record's key as it was; one whose key the catalog does not
    // list leaves the name the record has, and so does one still holding the name it was loaded with.
    const auto name = [](const LookupList& box, const QString& stored) {
        // A box still holding its stored name keeps it. A box whose key is missing from the
        // catalog keeps the record's name. For example, a forestry key 7 the catalog lacks, with
        // no stored name, keeps location.Forestry() rather than the box text.
        if (!box.StoredName().isEmpty())
            return box.StoredName();
        return box.HasKey() && !box.KeyListed() ? stored : box.ShownText();
    };
    TLocation& location = Value.Location();
    // value_or keeps the record's key when the box holds none, so an empty box never clears a
    // stored key.
    location.SetGPLHOID(GPLHOEdit->Key().value_or(location.GPLHOID()));
    location.SetGPLHO(name(*GPLHOEdit, location.GPLHO()));
    location.SetForestryID(ForestryEdit->Key().value_or(location.ForestryID()));
    location.SetForestry(name(*ForestryEdit, location.Forestry()));
    location.SetSubForestryID(SubForestryEdit->Key().value_or(location.SubForestryID()));
    location.SetSubForestry(name(*SubForestryEdit, location.SubForestry()));
    location.SetCompartment(CompartmentEdit->text());
    location.SetStand(StandEdit->text());
    location.SetCut(CutEdit->text());

    Value.SetCalcDate(CalcDateBox->Date());
    Value.SetPersonPosition(PositionBox->currentText());
    Value.SetPersonName(PersonBox->currentText());
    Value.SetNote(NoteEdit->toPlainText());

    TInfo& info = Value.Info();
    info.SetCutKind(CutKindEdit->Key().value_or(info.CutKind()));
    info.SetForestCategory(ForestCategoryEdit->Key().value_or(info.ForestCategory()));
    info.SetForestType(ForestTypeEdit->Key().value_or(info.ForestType()));
    info.SetAge(AgeEdit->IntValue());
    info.SetTaxesRank(TaxesRankEdit->IntValue());
    info.SetHardAccessed(HardAccessedEdit->isChecked());
    info.SetPolluted(PollutedEdit->isChecked());
    info.SetInspectionDate(InspectionDateEdit->Date());
    info.SetBuilding(BuildingEdit->isChecked());
    info.SetDiscount(DiscountEdit->Value());
    info.SetUserCoefficient(UserCoefficientEdit->Value());
    info.SetMainSpices(MainSpicesEdit->Key().value_or(info.MainSpices()));
}

void TFormItemProperty::accept()
{
    // A number still being typed counts as entered; what a box changed as it was left for OK is
    // read before the dialog closes.
    if (auto* box = qobject_cast<NumericEdit*>(focusWidget()))
        box->Commit();
    // While the entry status holds the closing back, the dialog stays open with result 0.
    if (FEntryStatus->HoldsClosing()) {
        setResult(0);
        return;
    }
    if (!LocationChosen()) {
        setResult(0);
        // The location boxes are on the first page, so that page is brought forward before the
        // marks are shown.
        SetFirstPageActive();
        ShowLocationMissing();
        return;
    }
    // Every line fits on its own (its dialog sees to that), but their sum may not: the cut could
    // not be stored, and closing would lose everything typed here.
    if (!LinesFit()) {
        setResult(0);
        ShowError(QStringLiteral("Сумма к доплате по лесосеке выходит за допустимые пределы денежной суммы: "
                                 "проверьте объемы и цены строк пород."));
        return;
    }
    QDialog::accept();
}

bool TFormItemProperty::LinesFit() const
{
    // Unchanged lines are not checked, since GetValues will not write them into the cut.
    if (!FSpicesChanged)
        return true;
    // The lines are copied into a throwaway cut only so they can be totalled. An Error raised by
    // ToPay is how a sum out of range shows; the total itself is discarded.
    TCut lines;
    DMSpices->GetSpicesSet(lines);
    try {
        static_cast<void>(lines.ToPay());
    } catch (const Error&) {
        return false;
    }
    return true;
}

bool TFormItemProperty::ConfirmForEnd()
{
    // A hidden dialog holds no cut being edited, so there is nothing to confirm.
    if (!isVisible())
        return false;
    if (auto* box = qobject_cast<NumericEdit*>(focusWidget()))
        box->Commit();
    // If any check fails, the dialog is left open and false is returned, so the caller knows
    // nothing was confirmed.
    if (!Modified() || !LocationChosen() || !LinesFit())
        return false;
    // The save-as-template box is cleared before done(). done() closes the dialog as Accepted
    // without going through accept(), which is why accept's checks are repeated on the line above.
    SaveDefaultBox->setChecked(false);
    done(QDialog::Accepted);
    return true;
}

QStringList TFormItemProperty::ControlsState() const
{
    // The controls are always listed in the same order, so two states compare position by
    // position. A box with no key gives "-", dates give ISO text, numbers use 17 significant
    // digits so that any difference between doubles shows, and check boxes give "1" or "0".
    QStringList state;
    for (const LookupList* box : {GPLHOEdit, ForestryEdit, SubForestryEdit, CutKindEdit, ForestCategoryEdit,
                                  ForestTypeEdit, MainSpicesEdit})
        state << (box->Key() ? QString::number(*box->Key()) : QStringLiteral("-"));
    for (const QComboBox* box : {CustomerEditBox, PositionBox, PersonBox})
        state << box->currentText();
    for (const QLineEdit* box : {CompartmentEdit, StandEdit, CutEdit, TicketNumberEdit})
        state << box->text();
    for (const DatePicker* box : {TicketDateEdit, CalcDateBox, InspectionDateEdit})
        state << box->Date().toString(Qt::ISODate);
    for (const NumericEdit* box : {YearEdit, AgeEdit, TaxesRankEdit, DiscountEdit, UserCoefficientEdit})
        state << QString::number(box->Value(), 'g', 17);
    for (const QCheckBox* box : {PollutedEdit, HardAccessedEdit, BuildingEdit})
        state << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    state << NoteEdit->toPlainText();
    return state;
}

bool TFormItemProperty::Modified() const
{
    // FChanged covers changes to the species lines, which ControlsState does not capture.
    return FChanged || ControlsState() != FLoadedState;
}

void TFormItemProperty::TurnPage(int step)
{
    const int pages = PCSpices->count();
    // Adding pages keeps the sum non-negative when step is -1. For example, with 3 pages, current
    // page 0 and step -1: (0 - 1 + 3) % 3 = 2, the last page.
    PCSpices->setCurrentIndex((PCSpices->currentIndex() + step + pages) % pages);
}

void TFormItemProperty::FocusFirstField()
{
    // Indexed by page: the customer box on the first page, the cut kind on the second and the
    // grid's view on the third. A page index outside the array leaves the focus where it is.
    QWidget* first[] = {CustomerEditBox, CutKindEdit, SpicesGrid->View()};
    const int page = PCSpices->currentIndex();
    if (page >= 0 && page < static_cast<int>(std::size(first)))
        first[page]->setFocus(Qt::TabFocusReason);
}

void TFormItemProperty::showEvent(QShowEvent* event)
{
    // The dialog comes back as large as it was left (the window system would otherwise size it
    // afresh from the page shown, a little different each time).
    if (FShownSize.isValid())
        resize(FShownSize);
    QDialog::showEvent(event);
    // Each showing starts in the first box of the page shown, not on a button.
    FocusFirstField();
}

void TFormItemProperty::hideEvent(QHideEvent* event)
{
    // Saved on every hide and restored in showEvent.
    FShownSize = size();
    QDialog::hideEvent(event);
}

void TFormItemProperty::reject()
{
    // Only a changed dialog asks. No is the default, so Enter keeps the edits, and any answer
    // other than Yes leaves the dialog open.
    if (Modified()) {
        MessageRequest question;
        question.icon = MessageIcon::Question;
        question.caption = QStringLiteral("Подтверждение");
        question.text = QStringLiteral("Данные были изменены. Закрыть без сохранения?");
        question.buttons = MessageButton::Yes | MessageButton::No;
        question.defaultButton = MessageButton::No;
        if (ShowMessage(question) != MessageButton::Yes)
            return;
    }
    QDialog::reject();
}

void TFormItemProperty::ShowLocationMissing()
{
    QStringList missing;
    const std::pair<LookupList*, QString> boxes[] = {{GPLHOEdit, QStringLiteral("ГПЛХО")},
                                                     {ForestryEdit, QStringLiteral("лесхоз")},
                                                     {SubForestryEdit, QStringLiteral("лесничество")}};
    for (const auto& [box, name] : boxes) {
        // Each call sets the marks of all three boxes afresh, so a box filled since the last OK
        // loses its red border.
        box->setStyleSheet(box->HasKey() ? QString() : MissingMark);
        if (!box->HasKey())
            missing << name;
    }
    // For example, with only the forestry box empty the label reads "Не выбрано: лесхоз".
    LocationMissingL->setText(missing.isEmpty()
                                  ? QString()
                                  : QStringLiteral("Не выбрано: %1").arg(missing.join(QStringLiteral(", "))));
}

void TFormItemProperty::ShowLongPlaceNames()
{
    // A catalog may name a place at more length than a cut stores; what the cut will hold is said
    // as soon as the place is picked, never cut unseen.
    const std::tuple<LookupList*, int, QString> boxes[] = {
        {GPLHOEdit, CutsColumn::GPLHO, QStringLiteral("ГПЛХО")},
        {ForestryEdit, CutsColumn::Forestry, QStringLiteral("лесхоза")},
        {SubForestryEdit, CutsColumn::SubForestry, QStringLiteral("лесничества")}};
    QStringList notes;
    for (const auto& [box, column, whose] : boxes) {
        // A size of 0 or less skips the check. A box still showing its loaded stored name gives an
        // empty name and is skipped too. For example, with size 50 and a picked name of 60
        // characters, the note quotes its first 50.
        const int size = CutsFieldSize(column);
        const QString name = box->StoredName().isEmpty() ? box->ShownText() : QString();
        if (size > 0 && name.size() > size)
            notes << QStringLiteral("В лесосеке для названия %1 %2: будет записано «%3».")
                         .arg(whose, NotMoreThanCharacters(size), name.left(size));
    }
    // When every name fits, this dialog's earlier note is withdrawn rather than left standing.
    if (notes.isEmpty())
        FEntryStatus->Withdraw(this);
    else
        FEntryStatus->Say(this, notes.join(u' '));
}

void TFormItemProperty::OnGPLHOPicked()
{
    // Picking an association puts key 1 in the forestry box, but only when the forestry catalog
    // has rows.
    if (DMForestry && !DMForestry->ForestryIsEmpty())
        ForestryEdit->SetKey(1);
}

void TFormItemProperty::CheckTaxesRank()
{
    // The store is asked only when all three keys are present, which the dereferences below
    // require.
    if (!LocationChosen()) {
        RankCheckedL->setText(RankStatus(QStringLiteral("Не выбран лесхоз или лесничество")));
        return;
    }
    const TTaxesRankStore store(PathFinder->TaxesRanksFile());
    const int rank = store.GetRank(*GPLHOEdit->Key(), *ForestryEdit->Key(), *SubForestryEdit->Key(),
                                   CompartmentEdit->text());
    // Only ranks 1 to 5 count as found; any other value leaves the box unchanged. For example, a
    // stored 3 with 2 in the box sets the box to 3 and shows "Исправлено".
    if (rank < 1 || rank > 5) {
        RankCheckedL->setText(RankStatus(QStringLiteral("Не найден")));
        return;
    }
    if (rank != TaxesRankEdit->IntValue()) {
        TaxesRankEdit->SetValue(rank);
        RankCheckedL->setText(RankStatus(QStringLiteral("Исправлено")));
        return;
    }
    RankCheckedL->setText(RankStatus(QStringLiteral("OK")));
}

void TFormItemProperty::UpdateSpicesButtons()
{
    // With no scratch module, or no lines in it, the edit and delete buttons are disabled.
    const bool lines = DMSpices && !DMSpices->IsEmpty();
    SpicesEditBtn->setEnabled(lines);
    SpicesDeleteBtn->setEnabled(lines);
}

void TFormItemProperty::SpicesAdd()
{
    TSpicesItem line;
    // The boxes are read into FCut first, so the line dialog sees the characteristics as they are
    // now, not as they were loaded.
    ReadCut(FCut);
    if (!ShowSpicesProperty(line, FCut.Info(), this))
        return;
    DMSpices->AddSpices(0, line);
    FSpicesChanged = true;
    FChanged = true;
    UpdateSpicesButtons();
}

void TFormItemProperty::SpicesEdit()
{
    if (DMSpices->IsEmpty())
        return;
    TSpicesItem line;
    ReadCut(FCut);
    // Reads the line at the current row of the scratch module.
    DMSpices->GetSpices(line);
    if (!ShowSpicesProperty(line, FCut.Info(), this))
        return;
    DMSpices->EditSpices(line);
    FSpicesChanged = true;
    FChanged = true;
}

void TFormItemProperty::SpicesDelete()
{
    if (DMSpices->IsEmpty())
        return;
    DMSpices->DeleteSpices();
    FSpicesChanged = true;
    FChanged = true;
    UpdateSpicesButtons();
}

QComboBox* TFormItemProperty::BoxOfTag(int tag) const
{
    // Each list answers to three tags: 1, 10 and 100 for customers, 2, 20 and 200 for positions,
    // 3, 30 and 300 for persons. Any other tag gives null.
    switch (tag) {
    case 1:
    case 10:
    case 100:
        return CustomerEditBox;
    case 2:
    case 20:
    case 200:
        return PositionBox;
    case 3:
    case 30:
    case 300:
        return PersonBox;
    default:
        return nullptr;
    }
}

void TFormItemProperty::SortList(QComboBox& box)
{
    const QString typed = box.currentText();
    // Sorting moves the current row, so the index is cleared and the text the user typed is put
    // back as edit text.
    box.model()->sort(0);
    box.setCurrentIndex(-1);
    box.setEditText(typed);
}

bool TFormItemProperty::NameListOfSender(QComboBox*& box, TStringTable*& list) const
{
    // Without a sender, as in a direct call, the tag is 0, which maps to no box, so the handler
    // returns early.
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    box = BoxOfTag(tag);
    list = DMForestry ? DMForestry->TableOf(tag) : nullptr;
    return box && list;
}

int TFormItemProperty::FieldLengthOf(const QComboBox& box)
{
    const TextEntryGuard* guard = TextEntryGuard::Of(&box);
    // A box without a guard gives 0, which is passed on to ShowSimpleProperty as the length.
    return guard ? guard->MaxLength() : 0;
}

void TFormItemProperty::ShowSorted(QComboBox& box, const QString& value)
{
    SortList(box);
    // When the value is not found, findText gives -1 and no item is selected, but setEditText
    // still shows the value.
    box.setCurrentIndex(box.findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box.setEditText(value);
}

void TFormItemProperty::AddCustomerBtnClick()
{
    QComboBox* box = nullptr;
    TStringTable* list = nullptr;
    if (!NameListOfSender(box, list))
        return;
    const QString text = box->currentText();
    // Text counts as typed when it is not empty and differs from the selected item. For example,
    // with item "A" selected and "AB" in the edit, "AB" is offered; otherwise the dialog starts
    // with the "Новая строка" placeholder.
    const bool typed =
        !text.isEmpty() && (box->currentIndex() < 0 || box->itemText(box->currentIndex()) != text);
    QString value = typed ? text : QStringLiteral("Новая строка");
    if (!ShowSimpleProperty(0, value, this, FieldLengthOf(*box)))
        return;
    box->addItem(value);
    ShowSorted(*box, value);
    list->AddValue(value);
}

void TFormItemProperty::EditCustomerBtnClick()
{
    QComboBox* box = nullptr;
    TStringTable* list = nullptr;
    if (!NameListOfSender(box, list))
        return;
    const QString old = box->currentText();
    // Only an entry the list holds exactly, case included, can be renamed. Typed text not in the
    // list does nothing.
    const int index = box->findText(old, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    QString value = old;
    if (!ShowSimpleProperty(1, value, this, FieldLengthOf(*box)))
        return;
    box->setItemText(index, value);
    ShowSorted(*box, value);
    // The old text identifies the entry to replace in the catalog's name list.
    list->EditValue(old, value);
}

void TFormItemProperty::DeleteCustomerBtnClick()
{
    QComboBox* box = nullptr;
    TStringTable* list = nullptr;
    if (!NameListOfSender(box, list))
        return;
    const QString text = box->currentText();
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    question.text = QStringLiteral("Удалить строку %1 из списка?").arg(text);
    question.buttons = MessageButton::Yes | MessageButton::No;
    // Unlike reject, Yes is the default here.
    question.defaultButton = MessageButton::Yes;
    if (ShowMessage(question) != MessageButton::Yes)
        return;
    box->removeItem(index);
    // The box is left empty rather than on a neighbouring entry.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    list->DeleteValue(text);
}

void TFormItemProperty::Guarded(const std::function<void()>& handler)
{
    // Only Error is caught; any other exception passes on to the caller.
    try {
        handler();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
}

} // namespace stumpex
