#include "platform/text/SettingsSession.h"

#include "platform/text/MessageBoxes.h"
#include "platform/values/Error.h"

#include <utility>

namespace stumpex {

SettingsSession::SettingsSession(QString fileName) : FFileName(std::move(fileName))
{
}

void SettingsSession::BeginStart()
{
    Open(QStringLiteral("\nИзменения настроек не будут записаны в этот файл до конца работы программы."));
    FUnreadableAtStart = FBatch->Unreadable();
}

void SettingsSession::EndStart()
{
    if (!FUnreadableAtStart)
        Commit();
}

void SettingsSession::BeginExit()
{
    if (!FUnreadableAtStart)
        Open(QStringLiteral("\nИзменения настроек не записаны."));
}

void SettingsSession::EndExit()
{
    Commit();
}

void SettingsSession::Open(const QString& consequence)
{
    FBatch.reset();
    FBatch.emplace(FFileName);
    // Read here rather than by whichever owner comes first, so that the one message does not
    // depend on that owner's way of telling errors; the owners then find no file, silently.
    try {
        (void)FBatch->Read();
    } catch (const Error& error) {
        ShowError(error.Message() + consequence);
    }
}

void SettingsSession::Commit()
{
    if (!FBatch)
        return;
    try {
        FBatch->Commit();
    } catch (const Error& error) {
        ShowError(error.Message());
    }
    FBatch.reset();
}

} // namespace stumpex
