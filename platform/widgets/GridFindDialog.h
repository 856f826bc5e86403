#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace stumpex {

enum class FindDirection
{
    Down,
    Up,
    All
};

// What the find dialog of a grid looks for.
struct GridFindOptions
{
    QString Text;
    int Column = -1; // a grid column, or -1 for every shown column
    bool MatchCase = false;
    bool WholeCell = false;
    // Down and Up stop at the last and the first row; All goes on round from the other end.
    FindDirection Direction = FindDirection::Down;
};

// Whether the shown text of a cell matches: it contains the text, or is it as a whole.
bool GridFindMatches(const GridFindOptions& options, const QString& cellText);

// The small "Поиск" dialog of a grid. It stays open while the user finds one row after another:
// each "Найти далее" asks the grid (FindNextRequested) with the options as they stand.
class GridFindDialog : public QDialog
{
    Q_OBJECT

public:
    // columns: the grid columns the user may pick, as (column, title), in the order shown.
    GridFindDialog(const std::vector<std::pair<int, QString>>& columns, const GridFindOptions& options,
                   QWidget* parent = nullptr);

    GridFindOptions Options() const;

    QLineEdit* TextEdit = nullptr;
    QComboBox* ColumnBox = nullptr;
    QComboBox* DirectionBox = nullptr;
    QCheckBox* MatchCaseBox = nullptr;
    QCheckBox* WholeCellBox = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    void FindNextRequested();
};

} // namespace stumpex
