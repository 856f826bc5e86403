#include "platform/widgets/TextFromStart.h"

#include "platform/widgets/NumericEdit.h"
#include "platform/widgets/PlainText.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace stumpex {

namespace {

// A text shown as it is, with a tool tip of the box's own under it (which may be markup of its own,
// already made safe): one tip, never reading the text as markup.
QString JoinedToolTip(const QString& text, const QString& ownTip)
{
    if (!Qt::mightBeRichText(ownTip) && PlainToolTip(text) == text)
        return text + u'\n' + ownTip;
    QString own = ownTip;
    if (own.startsWith(u"<qt>") && own.endsWith(u"</qt>"))
        own = own.mid(4, own.size() - 9);
    else if (!Qt::mightBeRichText(own))
        own = own.toHtmlEscaped();
    return QStringLiteral("<qt>%1<br>%2</qt>").arg(text.toHtmlEscaped(), own);
}

const char* const HelperName = "TextFromStart";

// Room for the text inside a text box: its contents less the text margins and the two pixels Qt
// keeps on each side.
int TextRoom(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    return contents.marginsRemoved(box.textMargins()).width() - 4;
}

int TextRoom(const QComboBox& box)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    return box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box).width() - 2;
}

// Follows one box: its text, its size and the keyboard leaving it.
class TextStartKeeper : public QObject
{
public:
    TextStartKeeper(QWidget& owner, QLineEdit* edit, QComboBox* combo)
        : QObject(&owner), FOwnerObject(&owner), FOwner(&owner), FEdit(edit), FCombo(combo), FOwnTip(owner.toolTip())
    {
        setObjectName(QLatin1String(HelperName));
        owner.installEventFilter(this);
        if (FEdit) {
            if (FEdit != &owner)
                FEdit->installEventFilter(this);
            connect(FEdit, &QLineEdit::textChanged, this, [this] {
                // Only a text put in by the program: what the user types stays where it goes, also
                // while the window does not hold the keyboard.
                if (!FEdit->isModified() && !FEdit->hasFocus())
                    FEdit->setCursorPosition(0);
                UpdateTip();
            });
            if (!FEdit->hasFocus())
                FEdit->setCursorPosition(0);
        }
        if (FCombo)
            connect(FCombo, &QComboBox::currentTextChanged, this, [this] { UpdateTip(); });
        UpdateTip();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events also come while a box is being taken down (it loses the keyboard then): the box is
        // looked at through what it still is, never through the pointers kept of it.
        switch (event->type()) {
        case QEvent::FocusOut: {
            // A combo box keeps the keyboard itself and hands its events to its text box directly.
            QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
            if (!edit)
                if (auto* combo = qobject_cast<QComboBox*>(watched))
                    edit = combo->lineEdit();
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A pop-up list or another window takes the keyboard only for a moment.
            if (edit && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                edit->setCursorPosition(0);
            break;
        }
        case QEvent::FocusIn: {
            // Reached with Tab, a box selects its whole text and shows its end, where the cursor
            // goes: the selection stays, but from the end to the start, so that the start shows.
            // Qt selects after this filter has seen the event, hence the look once it is handled.
            QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
            if (!edit)
                if (auto* combo = qobject_cast<QComboBox*>(watched))
                    edit = combo->lineEdit();
            if (edit) {
                QPointer<QLineEdit> guard(edit);
                QMetaObject::invokeMethod(
                    this,
                    [guard] {
                        if (!guard || !guard->hasFocus() || guard->text().isEmpty())
                            return;
                        const auto length = static_cast<int>(guard->text().size());
                        if (guard->selectedText() == guard->text() && guard->cursorPosition() == length)
                            guard->setSelection(length, -length);
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (watched == FOwnerObject)
                UpdateTip();
            break;
        case QEvent::ToolTipChange:
            // The box was given a tool tip of its own; it is what shows while the text fits.
            if (watched == FOwnerObject && !FSettingTip) {
                FOwnTip = FOwner->toolTip();
                UpdateTip();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void UpdateTip()
    {
        if (!FOwner)
            return;
        QString text = FCombo ? FCombo->currentText() : FEdit->text();
        QString whole = PlainToolTip(text);
        // A list that shows a text of its own in place of its item's (a stored name) says why in
        // its own tip: that stays beside the whole text.
        if (const QVariant shown = FCombo ? FCombo->property(ShownTextProperty) : QVariant(); shown.isValid()) {
            text = shown.toString();
            whole = FOwnTip.isEmpty() ? PlainToolTip(text) : JoinedToolTip(text, FOwnTip);
        }
        const int room = FCombo ? TextRoom(*FCombo) : TextRoom(*FEdit);
        const bool fits = text.isEmpty() || FOwner->fontMetrics().horizontalAdvance(text) <= room;
        const QString tip = fits ? FOwnTip : whole;
        if (FOwner->toolTip() == tip)
            return;
        FSettingTip = true;
        FOwner->setToolTip(tip);
        // The text box of a combo box lies over it and is what the mouse rests on.
        if (FCombo && FEdit)
            FEdit->setToolTip(tip);
        FSettingTip = false;
    }

    const QObject* FOwnerObject; // for comparing only
    QPointer<QWidget> FOwner;
    QPointer<QLineEdit> FEdit;
    QPointer<QComboBox> FCombo;
    QString FOwnTip;
    bool FSettingTip = false;
};

bool Attached(const QWidget& box)
{
    return box.findChild<QObject*>(QLatin1String(HelperName), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

void ShowTextFromStart(QLineEdit& box)
{
    if (!Attached(box))
        new TextStartKeeper(box, &box, nullptr);
}

void ShowTextFromStart(QComboBox& box)
{
    if (!Attached(box))
        new TextStartKeeper(box, box.lineEdit(), &box);
}

void ShowTextsFromStart(QWidget& window)
{
    for (QComboBox* box : window.findChildren<QComboBox*>())
        ShowTextFromStart(*box);
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        QWidget* parent = box->parentWidget();
        // Numbers keep their own way of showing (their format while the box is left, the plain
        // number while typed); they are short, and a text box inside a combo or spin box belongs to it.
        if (qobject_cast<NumericEdit*>(box) || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent))
            continue;
        ShowTextFromStart(*box);
    }
}

} // namespace stumpex
