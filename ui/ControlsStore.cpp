#include "ui/ControlsStore.h"

#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"

#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace stumpex {

namespace {

const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString RightKey = QStringLiteral("Right");
const QString BottomKey = QStringLiteral("Bottom");
const QString MaximizedKey = QStringLiteral("Minimized"); // the name is historical: it records "maximized"
const QString SavedKey = QStringLiteral("Saved");
const QString GridHeightKey = QStringLiteral("MasterGridHeight");
const QString GridName = QStringLiteral("MasterGrid");
constexpr int DefaultGridHeight = 200;

// Runs one step against the settings file. A file error is shown with its own text and the
// step reports false; any other error goes on to the caller.
template <typename Step> bool RunFileStep(Step&& step)
{
    try {
        step();
        return true;
    } catch (const Error& error) {
        ShowError(error.Message());
        return false;
    }
}

bool IsResizable(const QWidget& form)
{
    return form.minimumSize() != form.maximumSize();
}

// Stored numbers come from a file anyone can edit: coordinates are kept within what Qt can
// place, and a size that comes out empty or negative keeps the current one.
int ClampCoordinate(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

int SizeOr(qint64 size, int current)
{
    return size > 0 ? static_cast<int>(std::min<qint64>(size, QWIDGETSIZE_MAX)) : current;
}

} // namespace

TFormStateStore::TFormStateStore(const QString& AFileName, QWidget* AForm)
    : FForm(AForm), FSectionName(AForm ? AForm->objectName() : QString()),
      FFile(AFileName.isEmpty() ? nullptr : std::make_unique<IniKeyFile>(AFileName))
{
}

TFormStateStore::~TFormStateStore() = default;

void TFormStateStore::Load()
{
    if (!FFile) {
        ShowError(QStringLiteral("Неудается открыть файл настроек программы"));
        return;
    }
    if (!FForm)
        return;
    RunFileStep([this] { LoadPlacement(); });
}

void TFormStateStore::Save()
{
    // Without a file there is nowhere to write: say so, as Load does, instead of failing.
    if (!FFile) {
        ShowError(QStringLiteral("Неудается открыть файл настроек программы"));
        return;
    }
    if (!FForm)
        return;
    RunFileStep([this] { SavePlacement(); });
}

void TFormStateStore::LoadPlacement()
{
    const QRect current = FForm->geometry();
    const std::optional<QString> storedLeft = FFile->Read(FSectionName, LeftKey);
    const std::optional<QString> storedTop = FFile->Read(FSectionName, TopKey);
    const qint64 left = FFile->ReadInteger(FSectionName, LeftKey, current.x());
    const qint64 top = FFile->ReadInteger(FSectionName, TopKey, current.y());
    qint64 right = left + current.width();
    qint64 bottom = top + current.height();
    if (IsResizable(*FForm)) {
        right = FFile->ReadInteger(FSectionName, RightKey, ClampCoordinate(right));
        bottom = FFile->ReadInteger(FSectionName, BottomKey, ClampCoordinate(bottom));
    }
    const bool maximized = FFile->ReadBool(FSectionName, MaximizedKey, false);

    const QSize size(SizeOr(right - left, current.width()), SizeOr(bottom - top, current.height()));
    // The window manager's frame, title bar included, must fit too: a placement stored at another
    // scale or on a larger screen is corrected here, and the corrected one is what the window has
    // and what is stored when it closes.
    const QMargins frame = FrameMarginsOf(*FForm);
    if (!storedLeft || !storedTop) {
        // Never placed before: the window manager places the window, as it does every new one
        // (moving it to 0,0 put the title bar off the screen).
        FForm->resize(FitOnScreens(QRect(current.topLeft(), size), AvailableScreens(), frame).size());
    } else {
        FForm->setGeometry(FitOnScreens(QRect(ClampCoordinate(left), ClampCoordinate(top), size.width(),
                                              size.height()),
                                        AvailableScreens(), frame));
    }
    // Checked once more when the window manager has framed it.
    KeepOnScreen(*FForm);
    if (maximized)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
}

void TFormStateStore::SavePlacement()
{
    const bool maximized = FForm->isMaximized();
    // normalGeometry() is the rectangle the window has, or returns to when maximized; Qt leaves
    // it empty for a window that was never shown, whose geometry is then the normal one.
    QRect normal = FForm->normalGeometry();
    if (normal.isEmpty())
        normal = FForm->geometry();

    // One write of the file for the whole placement: a failure leaves none of it half written.
    std::vector<std::pair<QString, QString>> entries{{MaximizedKey, maximized ? u"1"_s : u"0"_s},
                                                     {LeftKey, QString::number(normal.x())},
                                                     {TopKey, QString::number(normal.y())}};
    if (IsResizable(*FForm)) {
        entries.emplace_back(RightKey, QString::number(normal.x() + normal.width()));
        entries.emplace_back(BottomKey, QString::number(normal.y() + normal.height()));
    }
    entries.emplace_back(SavedKey, u"1"_s);
    FFile->WriteStrings(FSectionName, entries);
}

TFormMainStore::TFormMainStore(const QString& AFileName, QWidget* AForm) : TFormStateStore(AFileName, AForm)
{
    if (!AForm)
        return;
    const auto children = AForm->findChildren<QWidget*>();
    const auto found = std::find_if(children.begin(), children.end(), [](const QWidget* child) {
        return QString::compare(child->objectName(), GridName, Qt::CaseInsensitive) == 0;
    });
    if (found != children.end())
        FGrid = *found;
}

void TFormMainStore::Load()
{
    TFormStateStore::Load();
    if (!Form() || !FGrid || !File())
        return;
    int height = DefaultGridHeight;
    if (RunFileStep([this, &height] {
            height = File()->ReadInteger(SectionName(), GridHeightKey, DefaultGridHeight);
        }))
        SetGridHeight(height < SmallestGridHeight() ? DefaultGridHeight : height);
}

void TFormMainStore::Save()
{
    TFormStateStore::Save();
    if (!Form() || !FGrid || !File())
        return;
    // A grid that was never laid out (no document was opened in this run) has a height nobody
    // chose: only a height that shows a few rows is kept.
    if (FGrid->height() < SmallestGridHeight())
        return;
    RunFileStep([this] { File()->WriteInteger(SectionName(), GridHeightKey, FGrid->height()); });
}

int TFormMainStore::SmallestGridHeight() const
{
    // Titles, the filter row, three rows and the footer, each about a line of the grid's font.
    const int line = FGrid->fontMetrics().height() + 6;
    return 6 * line;
}

void TFormMainStore::SetGridHeight(int height)
{
    height = std::clamp(height, 0, QWIDGETSIZE_MAX);
    auto* splitter = qobject_cast<QSplitter*>(FGrid->parentWidget());
    if (!splitter || splitter->orientation() != Qt::Vertical) {
        FGrid->resize(FGrid->width(), height);
        return;
    }

    // The window is usually not laid out yet when it loads, and it may open maximized: the
    // splitter's panes get their real sizes only later. The grid therefore keeps its height
    // while the window grows or shrinks, as a grid docked to the top does, and the other panes
    // take up the difference.
    const int index = splitter->indexOf(FGrid);
    const int count = splitter->count();
    for (int i = 0; i < count; ++i) {
        if (i == index)
            splitter->setStretchFactor(i, 0);
        else if (splitter->widget(i)->sizePolicy().verticalStretch() == 0)
            splitter->setStretchFactor(i, 1);
    }
    // A pane given 0 would be collapsed for good, so each of the others gets at least a pixel.
    const int others = count - 1;
    const int room = splitter->height() - splitter->handleWidth() * others - height;
    const int share = others > 0 ? std::max(room / others, 1) : 0;
    QList<int> sizes(count, share);
    sizes[index] = height;
    splitter->setSizes(sizes);
}

} // namespace stumpex
