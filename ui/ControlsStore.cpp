#include "ui/ControlsStore.h"

#include "platform/values/Error.h"
#include "platform/text/IniFile.h"
#include "platform/text/MessageBoxes.h"

#include <QSplitter>
#include <QWidget>

#include <algorithm>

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
    const qint64 left = FFile->ReadInteger(FSectionName, LeftKey, current.x());
    const qint64 top = FFile->ReadInteger(FSectionName, TopKey, current.y());
    qint64 right = left + current.width();
    qint64 bottom = top + current.height();
    if (IsResizable(*FForm)) {
        right = FFile->ReadInteger(FSectionName, RightKey, ClampCoordinate(right));
        bottom = FFile->ReadInteger(FSectionName, BottomKey, ClampCoordinate(bottom));
    }
    const bool maximized = FFile->ReadBool(FSectionName, MaximizedKey, false);

    FForm->setGeometry(ClampCoordinate(left), ClampCoordinate(top), SizeOr(right - left, current.width()),
                       SizeOr(bottom - top, current.height()));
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
        SetGridHeight(height);
}

void TFormMainStore::Save()
{
    TFormStateStore::Save();
    if (!Form() || !FGrid || !File())
        return;
    RunFileStep([this] { File()->WriteInteger(SectionName(), GridHeightKey, FGrid->height()); });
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
