#include "platform/text/MessageBoxes.h"

#include <cstdio>

namespace stumpex {

namespace {

MessageHandler& TestingHandler()
{
    static MessageHandler handler;
    return handler;
}

MessageHandler& WindowHandler()
{
    static MessageHandler handler;
    return handler;
}

// Without windows (the command line, a test of the core) the message goes to standard error and
// the question takes its default answer.
MessageButton PrintMessage(const MessageRequest& request)
{
    const QByteArray text = (request.caption + QStringLiteral(": ") + request.text + QLatin1Char('\n')).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    return request.defaultButton;
}

} // namespace

MessageButton ShowMessage(const MessageRequest& request)
{
    if (const auto& handler = TestingHandler())
        return handler(request);
    if (const auto& handler = WindowHandler())
        return handler(request);
    return PrintMessage(request);
}

void ShowError(const QString& text, const QString& caption)
{
    MessageRequest request;
    request.icon = MessageIcon::Error;
    request.caption = caption;
    request.text = text;
    ShowMessage(request);
}

void SetMessageHandler(MessageHandler handler)
{
    WindowHandler() = std::move(handler);
}

void SetMessageHandlerForTesting(MessageHandler handler)
{
    TestingHandler() = std::move(handler);
}

} // namespace stumpex
