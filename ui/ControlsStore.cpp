#include "ui/ControlsStore.h"

#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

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
    if (!storedLeft || !storedTop) {
        // Never placed before: the window manager places the window, as it does every new one
        // (moving it to 0,0 put the title bar off the screen).
        FForm->resize(FitOnScreens(QRect(current.topLeft(), size), AvailableScreens()).size());
    } else {
        FForm->setGeometry(FitOnScreens(QRect(ClampCoordinate(left), ClampCoordinate(top), size.width(),
                                              size.height()),
                                        AvailableScreens()));
    }
    if (maximized)
        FForm->setWindowState(FForm->windowState() | Qt::WindowMaximized);
}

QList<QRect> AvailableScreens()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect FitOnScreens(const QRect& stored, const QList<QRect>& screens)
{
    if (screens.isEmpty() || stored.isEmpty())
        return stored;
    // The screen the window belongs to: the one holding its centre, or else the nearest.
    const QPoint centre = stored.center();
    const QRect* home = &screens.front();
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (screen.contains(centre)) {
            home = &screen;
            break;
        }
        const qint64 dx = std::max<qint64>({qint64(screen.left()) - centre.x(), 0, qint64(centre.x()) - screen.right()});
        const qint64 dy = std::max<qint64>({qint64(screen.top()) - centre.y(), 0, qint64(centre.y()) - screen.bottom()});
        if (dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            home = &screen;
        }
    }
    // Larger than the screen (stored at another scale, say): shrunk to fit. A window hanging over
    // an edge stays as the user left it, as long as its top, where the title bar is, lies on the
    // screen with enough of it to take hold of.
    QRect fitted(stored.topLeft(), stored.size().boundedTo(home->size()));
    constexpr int Grip = 100;
    const int overlap = std::min(fitted.right(), home->right()) - std::max(fitted.left(), home->left()) + 1;
    const bool reachable = fitted.top() >= home->top() && fitted.top() <= home->bottom() - Grip / 4 &&
                           overlap >= std::min(Grip, fitted.width());
    if (!reachable || fitted.size() != stored.size()) {
        fitted.moveLeft(std::clamp(fitted.left(), home->left(), home->right() + 1 - fitted.width()));
        fitted.moveTop(std::clamp(fitted.top(), home->top(), home->bottom() + 1 - fitted.height()));
    }
    return fitted;
}

void TFormStateStore::SavePlacement()
{
    const bool maximized = FForm->isMaximized();
    // normalGeometry() is the rectangle the window has, or returns to when maximized; Qt leaves
    // it empty for a window that was never shown, whose geometry is then the normal one.
    QRect normal = FForm->normalGeometry();
    if (normal.isEmpty())
        normal = FForm->geometry();

    FFile->WriteBool(FSectionName, MaximizedKey, maximized);
    FFile->WriteInteger(FSectionName, LeftKey, normal.x());
    FFile->WriteInteger(FSectionName, TopKey, normal.y());
    if (IsResizable(*FForm)) {
        FFile->WriteInteger(FSectionName, RightKey, normal.x() + normal.width());
        FFile->WriteInteger(FSectionName, BottomKey, normal.y() + normal.height());
    }
    FFile->WriteBool(FSectionName, SavedKey, true);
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
