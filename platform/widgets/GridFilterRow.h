#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLineEdit;

namespace stumpex {

class GridHeader;

// The filter row of a data grid: one line edit under each column title, in the band the header
// keeps free at its bottom, following the columns as they are resized, moved, hidden and
// scrolled. Each edit reports its text as the user types.
class GridFilterRow : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterRow(GridHeader* header);

    // The height the band needs for one line edit.
    int PreferredHeight() const;

    QString Text(int column) const;
    void SetText(int column, const QString& text);
    void Clear();
    // The edit of a column; null for a column that does not exist.
    QLineEdit* Editor(int column) const;
    // Puts the focus into the first shown filter cell.
    void FocusFirst();

public slots:
    // Puts the band and every edit in place.
    void Relayout();

signals:
    void FilterChanged(int column, const QString& text);
    // Enter in a filter cell: the user is done filtering.
    void LeaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncEditors();
    void StepFrom(QLineEdit* editor, int step);

    GridHeader* FHeader;
    std::vector<QLineEdit*> FEditors;
};

} // namespace stumpex
