#pragma once

#include "platform/table/DataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QToolButton;

namespace stumpex {

// The navigator bar over a data source: first, previous, next, last, insert, delete, edit, post,
// cancel and refresh as tool buttons, each enabled only when it can do something on the shown
// table (no "post" while nothing is edited, no "delete" on an empty table, no moves past the
// ends). Moves settle an edit in progress first, as the data source does; "delete" asks before
// deleting. Errors of the table are shown in the error box; nothing leaves a button's handler.
class NavigatorBar : public QWidget
{
    Q_OBJECT

public:
    enum class Button
    {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
    };
    static constexpr int ButtonCount = 10;

    explicit NavigatorBar(QWidget* parent = nullptr);
    ~NavigatorBar() override;

    // The source is not owned; null leaves every button disabled.
    void SetDataSource(DataSource* source);
    DataSource* Source() const { return FSource; }

    // The question asked before deleting the current row; by default "Удалить запись?". The
    // function may add what the row carries (rows below it in another table, say).
    void SetDeleteQuestion(std::function<QString()> question);

    QToolButton* ButtonOf(Button button) const { return FButtons[static_cast<std::size_t>(button)]; }
    // Runs a button's action as a click does (when it is enabled).
    void Click(Button button);

    // Brings the enabling of the buttons up to date; the bar calls it itself on every change.
    void UpdateButtons();

private:
    void Run(Button button);
    void DeleteCurrent();

    std::array<QToolButton*, ButtonCount> FButtons{};
    QPointer<DataSource> FSource;
    std::vector<QMetaObject::Connection> FConnections;
    std::function<QString()> FDeleteQuestion;
};

} // namespace stumpex
