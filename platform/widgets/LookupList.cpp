/*
 * Binds a combo box to a catalog data source, so that the box shows one field of the catalog's
 * rows and holds the key field of the chosen row as its value. FKey and FUnlisted hold the state,
 * and ShowKey turns them into the combo's current index or a placeholder text. ShowKey raises
 * FShowing while it does this, so the index changes it causes are not taken as picks. SetKey,
 * LoadKey and the catalog's row signals all end by showing the key again. They emit KeyChanged
 * only when the key really differs, and a stored name is dropped along with the old key.
 */
#include "platform/widgets/LookupList.h"

#include "platform/widgets/TextFromStart.h"

#include <QStylePainter>
#include <QTextDocument>

namespace stumpex {

LookupList::LookupList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    // activated comes only from a choice the user makes; index changes made by the program go
    // through ShowKey and never reach OnActivated.
    connect(this, &QComboBox::activated, this, &LookupList::OnActivated);
}

void LookupList::SetSource(DataSource* source, const QString& keyField, const QString& listField)
{
    // Cuts every link from the previous catalog to this box, so its row changes stop reaching
    // OnRowsReset.
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    FKeyField = source->Table().FieldIndex(keyField);
    FListField = source->Table().FieldIndex(listField);
    FShowing = true;
    setModel(source);
    setModelColumn(FListField);
    FShowing = false;
    connect(source, &QAbstractItemModel::modelReset, this, &LookupList::OnRowsReset);
    connect(source, &QAbstractItemModel::rowsInserted, this, &LookupList::OnRowsReset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &LookupList::OnRowsReset);
    FKey.reset();
    FUnlisted = false;
    ShowKey();
}

void LookupList::SetStoredName(const QString& name)
{
    DropStoredName();
    const QString listed = ShownText();
    // Nothing is stored for an empty name, for a key the catalog does not list, or for a name
    // equal to the catalog's own text.
    if (name.isEmpty() || !KeyListed() || name == listed)
        return;
    FStoredName = name;
    setProperty(ShownTextProperty, name);
    // Kept so that DropStoredName can put the box's own tool tip back.
    FOwnToolTip = toolTip();
    // The catalog's text is shown as it stands, never as markup.
    const QString tip = QStringLiteral("В справочнике: %1").arg(listed);
    setToolTip(Qt::mightBeRichText(tip) ? QStringLiteral("<qt>%1</qt>").arg(tip.toHtmlEscaped()) : tip);
    update();
}

void LookupList::DropStoredName()
{
    if (FStoredName.isEmpty())
        return;
    FStoredName.clear();
    setProperty(ShownTextProperty, QVariant());
    setToolTip(FOwnToolTip);
    update();
}

void LookupList::paintEvent(QPaintEvent* event)
{
    if (FStoredName.isEmpty()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = FStoredName;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void LookupList::SetKey(std::optional<std::int32_t> key)
{
    const std::optional<std::int32_t> before = FKey;
    FUnlisted = false;
    // A key no row carries ends as no key: SetKey(17) on a catalog without a row for 17 leaves the
    // box empty and emits KeyChanged if a key was held before.
    FKey = key && FSource && RowOf(*key) >= 0 ? key : std::nullopt;
    ShowKey();
    if (FKey && FSource)
        FSource->SetCurrentRow(RowOf(*FKey));
    if (FKey != before) {
        DropStoredName();
        emit KeyChanged();
    }
}

void LookupList::LoadKey(std::optional<std::int32_t> key, bool lookUp)
{
    DropStoredName();
    // No key, or a key found by lookup, goes the SetKey way; any other key is held as unlisted,
    // and the catalog's cursor is left where it is.
    if (!key || (lookUp && FSource && RowOf(*key) >= 0)) {
        SetKey(key);
        return;
    }
    const std::optional<std::int32_t> before = FKey;
    FKey = key;
    FUnlisted = true;
    ShowKey();
    if (FKey != before) {
        DropStoredName();
        emit KeyChanged();
    }
}

bool LookupList::KeyListed() const
{
    return FKey && !FUnlisted && RowOf(*FKey) >= 0;
}

QString LookupList::UnlistedText(std::int32_t key)
{
    return QStringLiteral("код %1 (нет в справочнике)").arg(key);
}

QString LookupList::ShownText() const
{
    if (!FKey || !FSource || FUnlisted)
        return {};
    const int row = RowOf(*FKey);
    return row < 0 ? QString() : FSource->data(FSource->index(row, FListField)).toString();
}

// A linear scan over the catalog's rows, run anew for each lookup; with duplicate keys the first
// row wins.
int LookupList::RowOf(std::int32_t key) const
{
    if (!FSource)
        return -1;
    const int rows = FSource->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (KeyAt(row) == key)
            return row;
    }
    return -1;
}

std::optional<std::int32_t> LookupList::KeyAt(int row) const
{
    const FieldValue value = FSource->Cursor().ValueAt(row, FKeyField);
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return *number;
    return std::nullopt;
}

void LookupList::ShowKey()
{
    FShowing = true;
    // An unlisted or unfound key gives row -1, which clears the selection while the placeholder
    // names the key.
    const int row = FKey && !FUnlisted ? RowOf(*FKey) : -1;
    // A key the catalog does not list shows as such, in the box's placeholder colour.
    setPlaceholderText(FKey && row < 0 ? UnlistedText(*FKey) : QString());
    setCurrentIndex(row);
    FShowing = false;
}

void LookupList::OnActivated(int row)
{
    // Index changes during ShowKey and a press on no row are ignored, as is a row whose key cell
    // holds no 32-bit integer.
    if (FShowing || !FSource || row < 0)
        return;
    const std::optional<std::int32_t> key = KeyAt(row);
    if (!key)
        return;
    SetKey(key);
    emit Picked();
}

void LookupList::OnRowsReset()
{
    if (FShowing)
        return;
    // The catalog was narrowed or refilled: keep the key only while a row still carries it.
    const std::optional<std::int32_t> before = FKey;
    // An unlisted key is dropped as well, so after the rows change the box holds only a key that
    // some row carries.
    if (FKey && (FUnlisted || RowOf(*FKey) < 0))
        FKey.reset();
    FUnlisted = false;
    ShowKey();
    // The catalog's cursor went to its first row; catalogs linked below must follow the row held.
    if (FKey)
        FSource->SetCurrentRow(RowOf(*FKey));
    if (FKey != before) {
        DropStoredName();
        emit KeyChanged();
    }
}

} // namespace stumpex
