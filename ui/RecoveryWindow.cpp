/*
 * Shows the recovery copies found at start in a table and lets the user restore one copy or delete
 * any number of them. The constructor moves the copies into FCopies and calls Fill, which rebuilds
 * the question and one row per copy in FCopies order, so a row number is always an index into
 * FCopies. Restore stores that index in FChosen and accepts, and the caller then reads the copy
 * through Chosen. DeleteChosen removes files, shrinks FCopies and refills the table, or rejects
 * the dialog once no copy is left.
 */
#include "ui/RecoveryWindow.h"

#include "platform/text/MessageBoxes.h"
#include "ui/DocumentGuard.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace stumpex {

namespace {

// The column order matches the header labels and the texts array in Fill, and ColumnCount sizes
// both.
enum Column { DocumentColumn, TimeColumn, SizeColumn, EndColumn, ColumnCount };

// A copy without a description can't be tied to a document, and an empty path means an unnamed
// document; otherwise only the file name is shown, and the full path goes into the row's tool tip.
QString DocumentText(const RecoveryCopy& copy)
{
    if (!copy.Described)
        return QStringLiteral("неизвестен");
    return copy.Document.isEmpty() ? QStringLiteral("Без имени") : QFileInfo(copy.Document).fileName();
}

// A tool tip is taken for rich text when it looks like markup: a path from the disk is escaped.
QString PlainToolTip(const QString& text)
{
    // white-space:pre keeps the line break between the document and copy paths in Fill's tool tip
    // and keeps long paths from wrapping.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

RecoveryWindow::RecoveryWindow(QWidget* AParent, std::vector<RecoveryCopy> ACopies, const QDateTime& ANow)
    : QDialog(AParent), FCopies(std::move(ACopies)), FNow(ANow)
{
    setWindowTitle(QStringLiteral("Восстановление"));
    setObjectName(QStringLiteral("RecoveryWindow"));
    auto* layout = new QVBoxLayout(this);

    Question = new QLabel(this);
    Question->setTextFormat(Qt::PlainText);
    Question->setWordWrap(true);
    layout->addWidget(Question);

    List = new QTableWidget(0, ColumnCount, this);
    List->setHorizontalHeaderLabels(
        {QStringLiteral("Документ"), QStringLiteral("Записана"), QStringLiteral("Размер"), QStringLiteral("Завершение")});
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected so that many copies can be deleted at once; restoring needs
    // exactly one row (see UpdateButtons).
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of moving from cell to cell.
    List->setTabKeyNavigation(false);
    List->verticalHeader()->hide();
    List->horizontalHeader()->setStretchLastSection(true);
    List->setWordWrap(false);
    layout->addWidget(List);

    auto* buttons = new QDialogButtonBox(this);
    RestoreButton = buttons->addButton(QStringLiteral("&Восстановить"), QDialogButtonBox::AcceptRole);
    DeleteButton = buttons->addButton(QStringLiteral("&Удалить ..."), QDialogButtonBox::ActionRole);
    LaterButton = buttons->addButton(QStringLiteral("&Позже"), QDialogButtonBox::RejectRole);
    RestoreButton->setDefault(true);
    RestoreButton->setToolTip(QStringLiteral("Открыть выбранную копию как документ с несохранёнными изменениями"));
    DeleteButton->setToolTip(QStringLiteral("Удалить выбранные копии (Delete)"));
    LaterButton->setToolTip(QStringLiteral("Оставить копии до следующего запуска (Esc)"));
    layout->addWidget(buttons);

    connect(RestoreButton, &QPushButton::clicked, this, &RecoveryWindow::Restore);
    connect(DeleteButton, &QPushButton::clicked, this, &RecoveryWindow::DeleteChosen);
    connect(LaterButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(List, &QTableWidget::itemDoubleClicked, this, [this] { Restore(); });
    // Lets eventFilter catch the Delete key on the table.
    List->installEventFilter(this);
    // Each change of selection decides again which buttons are enabled.
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecoveryWindow::UpdateButtons);

    Fill();
    List->resizeColumnsToContents();
    // Sized after the columns fit their contents: at least 560 pixels wide, or the header's length
    // plus 60 when that is larger; the height is what the layout asks for.
    resize(std::max(560, List->horizontalHeader()->length() + 60), sizeHint().height());
    List->setFocus();
}

QString RecoveryWindow::QuestionText(const std::vector<RecoveryCopy>& ACopies, const QDateTime& ANow)
{
    // Any count other than one gets the general question with the number of copies; a single copy
    // gets one of the three specific questions below.
    if (ACopies.size() != 1) {
        return QStringLiteral("Найдены несохранённые изменения, оставшиеся после прежних запусков программы (копий: %1). "
                              "Выберите копию и нажмите «Восстановить»; ненужные копии можно удалить, остальные "
                              "останутся до следующего запуска.")
            .arg(ACopies.size());
    }
    const RecoveryCopy& copy = ACopies.front();
    const QString time = ShortTime(copy.Written, ANow);
    // For a copy without a description, an info file still on disk means the description is
    // damaged, and no info file means it is lost.
    if (!copy.Described) {
        return QStringLiteral("Найдена копия несохранённых изменений (%1, %2), но её описание %3: какого она документа, "
                              "неизвестно. Восстановить её как документ без имени?")
            .arg(time, SizeText(copy.Size),
                 QFileInfo::exists(copy.InfoFile) ? QStringLiteral("повреждено") : QStringLiteral("потеряно"));
    }
    // A nonzero EndSignal marks a program the system closed, whose changes were written on the way
    // out, as opposed to a crash.
    if (copy.EndSignal != 0) {
        return QStringLiteral("Программа была закрыта системой (завершение сеанса или выключение компьютера); "
                              "несохранённые изменения документа «%1» (%2) сохранены в копии. Восстановить?")
            .arg(DocumentText(copy), time);
    }
    return QStringLiteral("После аварийного завершения найдены несохранённые изменения документа «%1» (%2). Восстановить?")
        .arg(DocumentText(copy), time);
}

QString RecoveryWindow::EndText(const RecoveryCopy& ACopy)
{
    if (!ACopy.Described) {
        // The same distinction as in QuestionText, in the shorter wording of the table's column.
        return QFileInfo::exists(ACopy.InfoFile) ? QStringLiteral("неизвестно: описание копии повреждено")
                                                 : QStringLiteral("неизвестно: описания копии нет");
    }
    return ACopy.EndSignal != 0 ? QStringLiteral("программа закрыта системой") : QStringLiteral("аварийное завершение");
}

QString RecoveryWindow::SizeText(qint64 ABytes)
{
    const QLocale locale;
    // Below 1024 the exact count is shown: 1000 gives "1000 байт".
    if (ABytes < 1024)
        return QStringLiteral("%1 байт").arg(ABytes);
    const char* const units[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double size = static_cast<double>(ABytes);
    int unit = -1;
    // Divides by 1024 until the size is below 1024 or the unit reaches ТБ: 1536 becomes 1.5 after
    // one step with unit 0, shown as "1.5 КБ" with the locale's decimal separator; the cap at unit
    // 3 keeps larger sizes in ТБ.
    while (size >= 1024 && unit < 3) {
        size /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(locale.toString(size, 'f', 1), QString::fromUtf8(units[unit]));
}

void RecoveryWindow::Fill()
{
    Question->setText(QuestionText(FCopies, FNow));
    // The rows are rebuilt from FCopies each time, so after a deletion the question, the table and
    // the row indexes all match the shorter list.
    List->setRowCount(static_cast<int>(FCopies.size()));
    for (int row = 0; row < static_cast<int>(FCopies.size()); ++row) {
        const RecoveryCopy& copy = FCopies[static_cast<std::size_t>(row)];
        const QString texts[ColumnCount] = {DocumentText(copy), ShortTime(copy.Written, FNow), SizeText(copy.Size),
                                            EndText(copy)};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == SizeColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            List->setItem(row, column, item);
        }
        // The tool tip gives full paths: a document line only when the copy has a document, then
        // the copy file.
        QString where = copy.Document.isEmpty() ? QString() : QStringLiteral("Документ: %1\n").arg(copy.Document);
        where += QStringLiteral("Копия: %1").arg(copy.CopyFile);
        List->item(row, DocumentColumn)->setToolTip(PlainToolTip(where));
    }
    // The first copy starts selected, so Restore, the default button, works at once.
    if (!FCopies.empty())
        List->selectRow(0);
    // Called directly because no selection change is signalled when the list is empty.
    UpdateButtons();
}

void RecoveryWindow::UpdateButtons()
{
    // selectedRows counts whole rows, which fits the row-wise selection set in the constructor.
    const int chosen = static_cast<int>(List->selectionModel()->selectedRows().size());
    RestoreButton->setEnabled(chosen == 1);
    DeleteButton->setEnabled(chosen > 0);
}

bool RecoveryWindow::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Delete on the table runs the same confirmation as the button and is consumed, so the table
    // never receives it.
    if (AWatched == List && AEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete) {
        DeleteChosen();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

const RecoveryCopy* RecoveryWindow::Chosen() const
{
    // nullptr unless FChosen holds an index that lies within FCopies.
    if (FChosen < 0 || FChosen >= static_cast<int>(FCopies.size()))
        return nullptr;
    return &FCopies[static_cast<std::size_t>(FChosen)];
}

void RecoveryWindow::Restore()
{
    const QModelIndexList rows = List->selectionModel()->selectedRows();
    // Also covers a double click while several rows are selected: nothing happens then.
    if (rows.size() != 1)
        return;
    FChosen = rows.front().row();
    accept();
}

void RecoveryWindow::DeleteChosen()
{
    // A set holds each row once, in ascending order, for the count and the lookups below.
    std::set<int> rows;
    for (const QModelIndex& index : List->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        return;
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    if (rows.size() == 1) {
        const RecoveryCopy& copy = FCopies[static_cast<std::size_t>(*rows.begin())];
        question.text = QStringLiteral("Удалить копию документа «%1» (%2)? Несохранённые изменения в ней будут потеряны.")
                            .arg(DocumentText(copy), ShortTime(copy.Written, FNow));
    } else {
        question.text = QStringLiteral("Удалить выбранные копии (%1)? Несохранённые изменения в них будут потеряны.")
                            .arg(rows.size());
    }
    question.buttons = MessageButton::Yes | MessageButton::No;
    question.defaultButton = MessageButton::No;
    // Any answer but Yes leaves every copy in place.
    if (ShowMessage(question) != MessageButton::Yes)
        return;

    QStringList kept;
    std::vector<RecoveryCopy> left;
    // Walks FCopies in order and builds the list of copies that remain.
    for (int row = 0; row < static_cast<int>(FCopies.size()); ++row) {
        const RecoveryCopy& copy = FCopies[static_cast<std::size_t>(row)];
        if (rows.count(row) == 0) {
            left.push_back(copy);
            continue;
        }
        // Whether the copy went is judged afterwards by its file still existing; such a copy stays
        // listed and is named in the error.
        RecoveryStore::Discard(copy);
        if (QFileInfo::exists(copy.CopyFile)) {
            kept << copy.CopyFile;
            left.push_back(copy);
        }
    }
    FCopies = std::move(left);
    if (!kept.isEmpty())
        ShowError(QStringLiteral("Не удалось удалить: %1.").arg(kept.join(QStringLiteral(", "))));
    // With no copies left the dialog is rejected, which the caller treats as "Позже".
    if (FCopies.empty()) {
        reject();
        return;
    }
    // Otherwise the table is rebuilt, and the question switches to the single-copy wording when
    // only one copy remains.
    Fill();
}

} // namespace stumpex
