#pragma once

#include <QString>

#include <stdexcept>

namespace stumpex {

// The one exception type of the program. Its message is the Russian text the user sees
// in the error box; what() gives the same text in UTF-8 for logs and test output.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) {}

    const QString& Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

} // namespace stumpex
