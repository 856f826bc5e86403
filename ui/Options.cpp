/*
 * Runs the settings dialog that chooses a rate table, and the import of new tables into the user's
 * folder. ShowOptions builds a TFormOptions, gives it the settings file and the options, and after
 * exec either copies the choice back with GetValue and saves, or calls TakeBackReplacements.
 * FOptions is the dialog's working copy of the settings: AddTaxesTable extends its list of named
 * tables, and both exits of ShowOptions carry that list back. FillTaxes rebuilds the combo box
 * from ListTaxesTables whenever the list may have changed, so an addition ends by calling it.
 * FReplaced records each file an addition overwrote or placed ahead of another table, so a cancel
 * can put those files back.
 */
#include "ui/Options.h"

#include "config/PathFinder.h"
#include "config/TaxesTables.h"
#include "ui/FileFolders.h"
#include "ui/TaxesNameDialog.h"
#include "model/TaxesFileCheck.h"
#include "platform/text/FileBytes.h"
#include "platform/text/FileWrite.h"
#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/TextFromStart.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace stumpex {

namespace {

// The problems of a refused table shown in its message; the rest are counted.
constexpr qsizetype ShownProblems = 20;

// The choice an item stands for; its text may carry a note after the name.
constexpr int ChoiceRole = Qt::UserRole;

// Yes and No, with No as the default button, so pressing Enter declines; true only for an explicit
// Yes.
bool Ask(const QString& text)
{
    MessageRequest question;
    question.icon = MessageIcon::Question;
    question.caption = QStringLiteral("Подтверждение");
    question.text = text;
    question.buttons = MessageButton::Yes | MessageButton::No;
    question.defaultButton = MessageButton::No;
    return ShowMessage(question) == MessageButton::Yes;
}

} // namespace

TFormOptions::TFormOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Параметры"));
    SetDialogFrame(this);

    TaxesBox = new QComboBox(this);
    TaxesBox->setObjectName(QStringLiteral("TaxesBox"));
    // Only listed tables can be chosen, so the choice GetValue stores always comes from an item's
    // data, never from typed text.
    TaxesBox->setEditable(false);
    // Display names can be long; the list should show them whole rather than the dialog be narrow.
    TaxesBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    TaxesBox->setMinimumWidth(220);
    auto* taxesLabel = new QLabel(QStringLiteral("Таксы:"), this);
    taxesLabel->setBuddy(TaxesBox);

    AddTaxesBtn = new QPushButton(QStringLiteral("&Добавить таблицу такс ..."), this);
    AddTaxesBtn->setObjectName(QStringLiteral("AddTaxesBtn"));
    // Off so that Enter inside the dialog goes to the default OK button and does not start an
    // addition.
    AddTaxesBtn->setAutoDefault(false);
    AddTaxesBtn->setToolTip(QStringLiteral("Проверить файл таблицы такс, скопировать его в папку пользователя и выбрать"));
    connect(AddTaxesBtn, &QPushButton::clicked, this, &TFormOptions::AddTaxesTable);

    auto* okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setObjectName(QStringLiteral("OkBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(taxesLabel, TaxesBox);
    // Row 1 gets only a field widget, which places the button under the combo box and leaves the
    // label column empty.
    form->setWidget(1, QFormLayout::FieldRole, AddTaxesBtn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    // A fixed-size dialog: the size its contents need, no resizing by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(TaxesBox, AddTaxesBtn);
    setTabOrder(AddTaxesBtn, okButton);
    setTabOrder(okButton, cancelButton);
    ShowTextsFromStart(*this);
    TaxesBox->setFocus();
}

void TFormOptions::SetValue(const TStxOptions& AOptions)
{
    FOptions = AOptions;
    // Without a global path finder there is no user folder to copy into, so the button is
    // disabled; AddTaxesTable checks the same condition.
    AddTaxesBtn->setEnabled(PathFinder != nullptr);
    FillTaxes(AOptions.TaxesSelected());
}

void TFormOptions::FillTaxes(const QString& selected)
{
    TaxesBox->clear();
    // The cast gives null if the box uses a model other than QStandardItemModel; missing tables
    // are then still labelled but stay selectable.
    auto* model = qobject_cast<QStandardItemModel*>(TaxesBox->model());
    const std::vector<TaxesTable> tables = ListTaxesTables(FOptions, PathFinder);
    for (const TaxesTable& table : tables) {
        // Without a path finder no folder is known, and no table can be told missing.
        const bool missing = PathFinder && table.Path.isEmpty();
        // The shown text may carry a note, but the data stored at ChoiceRole (Qt::UserRole, which
        // addItem fills) is the bare name: a missing table "A" reads "A (файл не найден)" while
        // GetValue would store "A".
        TaxesBox->addItem(missing ? QStringLiteral("%1 (файл не найден)").arg(table.DisplayName) : table.DisplayName,
                          table.DisplayName);
        const int index = TaxesBox->count() - 1;
        if (missing) {
            if (model)
                model->item(index)->setEnabled(false);
            TaxesBox->setItemData(index,
                                  PlainToolTip(QStringLiteral("Файл «%1» не найден ни в папке пользователя, ни в папке "
                                                              "программы")
                                                   .arg(table.FileName)),
                                  Qt::ToolTipRole);
        } else if (!table.Path.isEmpty()) {
            // A table that was found gets its file's path, in native separators, as its tool tip.
            TaxesBox->setItemData(index, PlainToolTip(QDir::toNativeSeparators(table.Path)), Qt::ToolTipRole);
        }
    }
    // Adding items selects the first one; a choice that names no table must show no selection. A
    // choice of a named table by its file name shows that table, and OK stores its name.
    TaxesBox->setCurrentIndex(ChosenTaxesTable(tables, selected));
}

void TFormOptions::GetValue(TStxOptions& AOptions) const
{
    // The list is taken from FOptions, not from AOptions, so tables that AddTaxesTable named while
    // the dialog was open are carried back.
    AOptions.SetTaxesList(FOptions.TaxesList());
    // Index -1, which FillTaxes leaves when the choice names no table, stores an empty choice.
    AOptions.SetTaxesSelected(TaxesBox->currentIndex() >= 0 ? TaxesBox->currentData(ChoiceRole).toString()
                                                            : QString());
}

void TFormOptions::AddTaxesTable()
{
    // Guards a direct call; SetValue has already disabled the button in this case.
    if (!PathFinder)
        return;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.objectName = QStringLiteral("AddTaxesDlg");
    request.title = QStringLiteral("Добавить таблицу такс");
    request.filter = QStringLiteral("Таблицы такс (*.txt)|*.txt|Все файлы (*)|*");
    request.pathMustExist = true;
    request.fileMustExist = true;
    // The folder last used for rate tables is kept in the same settings file that names are
    // written into: FIniFile when it is set, otherwise the path finder's file.
    const FileFolders folders(FIniFile.isEmpty() ? PathFinder->IniFile() : FIniFile);
    request.initialFolder = folders.Folder(FileFolders::RateTables);
    const std::optional<FileDialogResult> chosen = ShowFileDialog(request);
    // No value means the file dialog was closed without a choice.
    if (!chosen)
        return;

    try {
        QByteArray bytes;
        // The file is read once into bytes, and WriteTaxesAddition copies those same bytes, so
        // what is written is exactly what was checked.
        const TTaxesFileCheck check = TTaxesFileCheck::ReadFile(chosen->path, &bytes);
        const QString shownName = QDir::toNativeSeparators(chosen->path);
        if (!check.Ok()) {
            // At most ShownProblems (20) problem lines go into the message, below the summary.
            ShowError(QStringLiteral("Таблица такс «%1» не добавлена: %2.\n\n%3")
                          .arg(shownName, check.Summary(), check.ProblemLines(ShownProblems).join(u'\n')),
                      QStringLiteral("Ошибка в таблице такс"));
            return;
        }
        const TaxesAddition plan = PlanTaxesAddition(chosen->path, *PathFinder);
        // Replacing the user's own copy is asked about first; the question about hiding a program
        // table comes only when there is no user copy, so at most one of the two is asked.
        if (plan.ReplacesUserCopy &&
            !Ask(QStringLiteral("В папке пользователя уже есть таблица такс «%1». Заменить ее?").arg(plan.FileName)))
            return;
        if (!plan.ReplacesUserCopy && plan.HidesProgramTable &&
            !Ask(QStringLiteral("%1 таблица такс «%2». Добавленная таблица будет читаться вместо нее. Добавить?")
                     .arg(HiddenTableOwner(plan), plan.FileName)))
            return;
        // A table is listed by a name, as the shipped ones are; one the settings already name keeps it.
        QString name = TaxesDisplayName(FOptions, plan.FileName);
        // A display name equal to the file name counts as no name, and the user is asked for one;
        // an empty answer stops before any file is written.
        const bool named = name != plan.FileName;
        if (!named) {
            name = AskTaxesName(FOptions, plan.FileName, this);
            if (name.isEmpty())
                return;
        }
        // Each write that could change the rates of an existing table is recorded before it
        // happens, so TakeBackReplacements can undo it even when the write below throws.
        if (plan.ReplacesUserCopy || plan.HidesOfficeTable || plan.HidesProgramTable) {
            // Stays empty when the target is a new file; TakeBackReplacements then deletes that
            // file instead of rewriting it.
            std::optional<QByteArray> before;
            if (plan.ReplacesUserCopy) {
                // Kept to be put back on "Отмена"; a copy that can't be read is not replaced.
                FileContent held = ReadRegularFile(plan.Target, TTaxesFileCheck::MaxFileSize);
                // Throwing here leaves FReplaced untouched and nothing written, so the user's old
                // copy is neither replaced nor later overwritten.
                if (held.Problem != FileReadProblem::None)
                    throw Error(QStringLiteral("Таблица такс «%1» в папке пользователя не читается (%2): она не заменена.")
                                    .arg(QDir::toNativeSeparators(plan.Target),
                                         FileReadProblemText(held.Problem, TTaxesFileCheck::MaxFileSize)));
                before = std::move(held.Bytes);
            }
            FReplaced.emplace_back(plan.Target, std::move(before));
        }
        WriteTaxesAddition(plan, bytes, *PathFinder);
        // Only a newly named table is written into the settings; a name they already give it stays
        // as it is.
        if (!named)
            FOptions.NameTaxesTable(FIniFile.isEmpty() ? PathFinder->IniFile() : FIniFile, name, plan.FileName);

        // Rebuilding the list shows the new table and selects it by its name; the choice itself is
        // stored only on OK.
        FillTaxes(name);
        // The folder is remembered only after a successful addition.
        folders.Remember(FileFolders::RateTables, chosen->path);
        MessageRequest done;
        done.icon = MessageIcon::Information;
        done.caption = QStringLiteral("Параметры");
        done.text = QStringLiteral("Таблица такс «%1» добавлена (%2) и выбрана. Нажмите «ОК», чтобы таксы брались из нее.")
                        .arg(name, check.Summary());
        ShowMessage(done);
    } catch (const Error& error) {
        // Any Error from reading, planning or writing ends the addition with its message; whatever
        // FReplaced recorded stays there for a cancel.
        ShowError(error.Message());
    }
}

void TFormOptions::TakeBackReplacements()
{
    // The last write of a file first, so that a file written twice gets back what it first held.
    for (auto it = FReplaced.rbegin(); it != FReplaced.rend(); ++it) {
        const auto& [path, before] = *it;
        try {
            // Recorded content is written back; no content means the file did not exist before, so
            // it is deleted if present.
            if (before)
                WriteFileChecked(path, *before);
            else if (QFileInfo::exists(path) && !QFile::remove(path))
                throw Error(QStringLiteral("Не удается удалить файл «%1».").arg(QDir::toNativeSeparators(path)));
        } catch (const Error& error) {
            // A failure is reported for that one file, and the loop goes on with the rest.
            ShowError(QStringLiteral("%1\nДобавленная таблица такс осталась на месте прежней.").arg(error.Message()));
        }
    }
    // Cleared so that a second call does not write the old contents again.
    FReplaced.clear();
}

bool ShowOptions(TStxOptions& AOptions, const QString& AIniFile)
{
    TFormOptions dialog;
    // Set before exec because AddTaxesTable writes names and remembered folders into this file.
    dialog.SetIniFile(AIniFile);
    dialog.SetValue(AOptions);
    if (dialog.exec() != QDialog::Accepted) {
        // On cancel the replaced files are restored, and the choice in AOptions is left as it was.
        dialog.TakeBackReplacements();
        // A table added and named before "Отмена" is in the settings file already, and is listed.
        AOptions.SetTaxesList(dialog.TaxesList());
        return false;
    }
    // On OK the choice and the list are copied in before the file is written.
    dialog.GetValue(AOptions);
    AOptions.SaveToFile(AIniFile);
    return true;
}

} // namespace stumpex
