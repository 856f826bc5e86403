#pragma once

#include "platform/table/DataSource.h"

#include <QComboBox>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

namespace stumpex {

// A drop-down list over a catalog: it shows one field of the catalog's rows and stands for the
// key field of the row picked. It can hold no key, and then shows nothing.
//
// Picking a row moves the catalog's cursor there, so that catalogs linked below it (the
// enterprises of an association, the districts of an enterprise) narrow to it. When the catalog
// itself is narrowed by its master, the list keeps its key if the new rows still hold it and
// otherwise holds no key.
//
// A stored key is loaded with LoadKey: one the catalog does not list (a damaged or older catalog)
// is kept as it is and shown as "код N (нет в справочнике)", so that reading the box back gives the
// stored key; only a choice of the user replaces it.
class LookupList : public QComboBox
{
    Q_OBJECT

public:
    explicit LookupList(QWidget* parent = nullptr);

    // The catalog (not owned) and the names of its key and shown fields (letter case ignored).
    // Throws Error for a field the catalog does not have.
    void SetSource(DataSource* source, const QString& keyField, const QString& listField);
    DataSource* Source() const { return FSource; }

    // Shows the row with that key and moves the catalog there; a key the catalog does not
    // list (or none) leaves the box empty.
    void SetKey(std::optional<std::int32_t> key);
    // Loads a stored key: as SetKey, but a key the catalog does not list is held and shown as
    // such. The catalog's cursor stays where it is then. With lookUp false the key is held as one
    // not listed without looking: for a catalog whose master holds a key its own catalog lacks,
    // whose rows belong to another master.
    void LoadKey(std::optional<std::int32_t> key, bool lookUp = true);
    std::optional<std::int32_t> Key() const { return FKey; }
    bool HasKey() const { return FKey.has_value(); }
    // Whether the key held is one of the catalog's rows.
    bool KeyListed() const;
    // The shown field of the row held, or nothing (also for a key the catalog does not list).
    QString ShownText() const;
    // What the box shows for a key the catalog does not list.
    static QString UnlistedText(std::int32_t key);

    // The name a record carries for the key just loaded (a document from another office, or one
    // made before the catalog was edited). Where it differs from the catalog's, the box shows it,
    // with the catalog's name in its tool tip, and holds it until the key changes: only another
    // entry picked replaces it.
    void SetStoredName(const QString& name);
    // The stored name the box holds; empty when it holds none (the catalog's name stands).
    const QString& StoredName() const { return FStoredName; }

signals:
    // The key changed, by the user or by the program.
    void KeyChanged();
    // The user picked a row (the moment the old program called "Click").
    void Picked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DropStoredName();
    int RowOf(std::int32_t key) const;
    std::optional<std::int32_t> KeyAt(int row) const;
    void ShowKey();
    void OnActivated(int row);
    void OnRowsReset();

    QPointer<DataSource> FSource;
    int FKeyField = -1;
    int FListField = -1;
    std::optional<std::int32_t> FKey;
    bool FUnlisted = false; // the key is held without a row of the catalog
    bool FShowing = false;
    QString FStoredName;
    QString FOwnToolTip;
};

} // namespace stumpex
