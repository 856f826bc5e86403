#include "platform/widgets/MessageBoxDialogs.h"

#include "platform/text/MessageBoxes.h"
#include "platform/widgets/DialogFrame.h"
#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QPushButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace stumpex {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToQtButton(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QMessageBox::Ok;
    case MessageButton::Cancel:
        return QMessageBox::Cancel;
    case MessageButton::Yes:
        return QMessageBox::Yes;
    case MessageButton::No:
        return QMessageBox::No;
    case MessageButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

// Room in a title bar beside its caption: the window's icon, the close button and their margins.
constexpr int CaptionRoom = 96;

MessageButton ShowQtMessage(const MessageRequest& request)
{
    QMessageBox box(ToQtIcon(request.icon), PlainWindowTitle(request.caption), request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The texts name files, lock lines, customers: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    SetDialogFrame(&box);
    for (MessageButton b : {MessageButton::Yes, MessageButton::No, MessageButton::Ok, MessageButton::Cancel}) {
        if (!(request.buttons & static_cast<unsigned>(b)))
            continue;
        QPushButton* button = box.addButton(ToQtButton(b));
        const QString& text = b == MessageButton::Yes ? request.yesText
                              : b == MessageButton::No ? request.noText
                              : b == MessageButton::Cancel ? request.cancelText
                                                           : QString();
        if (!text.isEmpty())
            button->setText(text);
    }
    if (request.defaultButton != MessageButton::None)
        box.setDefaultButton(ToQtButton(request.defaultButton));
    // A short question makes a narrow box, whose title bar would cut its caption ("Подт…ение"):
    // the box is at least as wide as the caption in a bold face, with room for the bar's icon and
    // close button.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + CaptionRoom;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageButton::Ok;
    case QMessageBox::Yes:
        return MessageButton::Yes;
    case QMessageBox::No:
        return MessageButton::No;
    default:
        return (request.buttons & static_cast<unsigned>(MessageButton::Cancel)) ? MessageButton::Cancel
                                                                                 : MessageButton::No;
    }
}

} // namespace

void InstallMessageBoxes()
{
    SetMessageHandler(&ShowQtMessage);
}

} // namespace stumpex
