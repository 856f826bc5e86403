#pragma once

#include <QString>

#include <functional>

namespace stumpex {

// Every message box of the program goes through ShowMessage, so that tests can answer
// them without a screen. Nothing here knows a widget: model and data code may call it.
enum class MessageIcon { Information, Warning, Error, Question };

enum class MessageButton { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
using MessageButtons = unsigned;

inline constexpr MessageButtons operator|(MessageButton a, MessageButton b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
inline constexpr MessageButtons operator|(MessageButtons a, MessageButton b)
{
    return a | static_cast<unsigned>(b);
}

struct MessageRequest
{
    MessageIcon icon = MessageIcon::Information;
    QString caption;
    QString text;
    MessageButtons buttons = static_cast<unsigned>(MessageButton::Ok);
    MessageButton defaultButton = MessageButton::Ok;
    // Captions in place of the standard "Да", "Нет", "Отмена" where a question names its choices
    // ("Только чтение", "Сохранить как ..."); empty keeps the standard caption.
    QString yesText;
    QString noText;
    QString cancelText;
};

// Shows a modal box and returns the button pressed (Cancel or No when closed otherwise).
MessageButton ShowMessage(const MessageRequest& request);

// Shortcut for an error box with a single OK button.
void ShowError(const QString& text, const QString& caption = QStringLiteral("Ошибка"));

using MessageHandler = std::function<MessageButton(const MessageRequest&)>;
// The windows' own boxes (InstallMessageBoxes of the widgets library); without one, messages go to
// standard error and questions take their default answer.
void SetMessageHandler(MessageHandler handler);
// Tests install a handler that answers instead of a real box; an empty handler restores the real one.
void SetMessageHandlerForTesting(MessageHandler handler);

} // namespace stumpex
