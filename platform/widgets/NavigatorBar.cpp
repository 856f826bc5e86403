/*
 * Builds a row of ten tool buttons over a data source and keeps their enabling in step with it. A
 * click goes through Run, which turns it into a cursor move, a row insert or delete, or an edit,
 * post, cancel or refresh of the table. Run shows any Error thrown and then updates the buttons.
 * SetDataSource keeps its signal connections in FConnections, so that a new source or the bar's
 * destruction cuts exactly those links. Button enumeration values serve as indices into Looks and
 * FButtons, so all three must stay in the same order.
 */
#include "platform/widgets/NavigatorBar.h"

#include "platform/table/DataSource.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

// The icons are compiled into the widgets library; its resources need an explicit start.
static void InitNavigatorIcons()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this helper sits at file
    // scope.
    Q_INIT_RESOURCE(navigator);
}

namespace stumpex {

namespace {

struct ButtonLook
{
    const char* name;  // object name, also the icon's file name
    const char* tip;   // Russian tooltip
};

// Indexed by the Button value: entry i names, draws and describes button i, so this order must
// follow the enumeration.
constexpr std::array<ButtonLook, NavigatorBar::ButtonCount> Looks = {{
    {"first", "Первая запись"},
    {"prior", "Предыдущая запись"},
    {"next", "Следующая запись"},
    {"last", "Последняя запись"},
    {"insert", "Добавить запись"},
    {"delete", "Удалить запись"},
    {"edit", "Изменить запись"},
    {"post", "Сохранить изменения записи"},
    {"cancel", "Отменить изменения записи"},
    {"refresh", "Обновить"},
}};

} // namespace

NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent)
{
    InitNavigatorIcons();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonLook& look = Looks[static_cast<std::size_t>(i)];
        auto* button = new QToolButton(this);
        const QString name = QString::fromLatin1(look.name);
        button->setObjectName(name + QStringLiteral("Button"));
        // The icon for the name "next", for example, is read from :/navigator/next.svg in the
        // compiled resources.
        button->setIcon(QIcon(QStringLiteral(":/navigator/") + name + QStringLiteral(".svg")));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(QString::fromUtf8(look.tip));
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(false);
        // A click leaves the focus in the grid; the keyboard reaches the buttons with Tab.
        button->setFocusPolicy(Qt::TabFocus);
        // Capturing i by value binds each button to its own Button.
        connect(button, &QToolButton::clicked, this, [this, i] { Run(static_cast<Button>(i)); });
        layout->addWidget(button);
        FButtons[static_cast<std::size_t>(i)] = button;
    }
    layout->addStretch();
    UpdateButtons();
}

NavigatorBar::~NavigatorBar()
{
    for (const QMetaObject::Connection& connection : FConnections)
        disconnect(connection);
}

void NavigatorBar::SetDataSource(DataSource* source)
{
    for (const QMetaObject::Connection& connection : FConnections)
        disconnect(connection);
    FConnections.clear();
    FSource = source;
    if (source) {
        // Every change signal re-runs UpdateButtons. destroyed is among them, and FSource, a
        // QPointer, then reads null, so a source that goes away leaves all buttons disabled.
        const auto update = [this] { UpdateButtons(); };
        auto& c = FConnections;
        c.push_back(connect(source, &QAbstractItemModel::modelReset, this, update));
        c.push_back(connect(source, &QAbstractItemModel::rowsInserted, this, update));
        c.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, update));
        c.push_back(connect(source, &DataSource::CurrentRowChanged, this, update));
        c.push_back(connect(&source->Table(), &DataTable::StateChanged, this, update));
        c.push_back(connect(&source->Table(), &DataTable::CurrentChanged, this, update));
        c.push_back(connect(source, &QObject::destroyed, this, update));
    }
    UpdateButtons();
}

void NavigatorBar::SetDeleteQuestion(std::function<QString()> question)
{
    FDeleteQuestion = std::move(question);
}

void NavigatorBar::UpdateButtons()
{
    // Every button starts off, and all stay off without a source.
    std::array<bool, ButtonCount> on{};
    if (FSource) {
        const DataSource& source = *FSource;
        const DataTable& table = source.Table();
        const int rows = source.rowCount();
        const int row = source.CurrentRow();
        const bool editable = source.CanEdit();
        const TableState state = table.State();
        // With 5 rows and the cursor on row 4, Next and Last are off; on row 0, First and Prior
        // are off; a current row of -1 turns every move off. Insert is off during an insert, Edit
        // works only in browse, Post and Cancel work only outside it, and Refresh works in browse
        // or on a source that cannot edit.
        const auto set = [&on](Button button, bool enabled) { on[static_cast<std::size_t>(button)] = enabled; };
        set(Button::First, row > 0);
        set(Button::Prior, row > 0);
        set(Button::Next, row >= 0 && row < rows - 1);
        set(Button::Last, row >= 0 && row < rows - 1);
        set(Button::Insert, editable && state != TableState::Insert);
        set(Button::Delete, editable && row >= 0 && state != TableState::Insert);
        set(Button::Edit, editable && row >= 0 && state == TableState::Browse);
        set(Button::Post, editable && state != TableState::Browse);
        set(Button::Cancel, editable && state != TableState::Browse);
        set(Button::Refresh, state == TableState::Browse || !editable);
    }
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setEnabled(on[i]);
}

void NavigatorBar::Click(Button button)
{
    QToolButton* tool = ButtonOf(button);
    // A disabled button does nothing; click emits clicked, which reaches Run just as a real press
    // does.
    if (tool->isEnabled())
        tool->click();
}

void NavigatorBar::Run(Button button)
{
    if (!FSource)
        return;
    DataSource& source = *FSource;
    DataTable& table = source.Table();
    const int row = source.CurrentRow();
    // Any Error thrown by a move or a table action is shown and swallowed, and the buttons are
    // brought up to date either way.
    try {
        switch (button) {
        case Button::First:
            source.SetCurrentRow(0);
            break;
        case Button::Prior:
            source.SetCurrentRow(row - 1);
            break;
        case Button::Next:
            source.SetCurrentRow(row + 1);
            break;
        case Button::Last:
            // The last stored row: a new row being inserted is settled by the move.
            source.SetCurrentRow(source.Cursor().RecordCount() - 1);
            break;
        case Button::Insert:
            // Appends one row after the last through the model interface.
            source.insertRows(source.rowCount(), 1);
            break;
        case Button::Delete:
            DeleteCurrent();
            break;
        case Button::Edit:
            table.Edit();
            break;
        case Button::Post:
            table.Post();
            break;
        case Button::Cancel:
            table.Cancel();
            break;
        case Button::Refresh:
            source.Refresh();
            break;
        }
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    UpdateButtons();
}

void NavigatorBar::DeleteCurrent()
{
    DataSource& source = *FSource;
    const int row = source.CurrentRow();
    if (row < 0)
        return;
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    question.text = FDeleteQuestion ? FDeleteQuestion() : QStringLiteral("Удалить запись?");
    question.buttons = MessageButton::Yes | MessageButton::No;
    question.defaultButton = MessageButton::No;
    // Only Yes deletes; No is the default button.
    if (ShowMessage(question) != MessageButton::Yes)
        return;
    source.removeRows(row, 1);
}

} // namespace stumpex
