#pragma once

// Small helpers shared by the grid's tests.
#include "platform/table/DataSource.h"
#include "platform/values/Money.h"

#include <QLocale>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace stumpex::test {

inline QVariant M(long double roubles)
{
    return QVariant::fromValue(Money::FromReal(roubles));
}

// A text as the Russian locale writes it: plain blanks in the expectation stand for the
// locale's thousands separator.
inline QString Ru(QString text)
{
    return text.replace(u' ', QLocale().groupSeparator());
}

// A model whose cells carry only typed values, as our table model gives them.
inline std::unique_ptr<QStandardItemModel> TypedModel(const QStringList& fields,
                                                      const std::vector<std::vector<QVariant>>& rows)
{
    auto model =
        std::make_unique<QStandardItemModel>(static_cast<int>(rows.size()), static_cast<int>(fields.size()));
    model->setHorizontalHeaderLabels(fields);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QStandardItem;
            if (rows[r][c].isValid())
                item->setData(rows[r][c], DataSource::ValueRole);
            model->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    return model;
}

} // namespace stumpex::test
