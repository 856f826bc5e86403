#pragma once

#include "platform/text/IniFile.h"

#include <QString>

#include <optional>

namespace stumpex {

// The settings file at the two moments when many owners take their turn at it, each in one
// IniFileBatch: at start (name lists, options, window placement, grid layouts are read) and at exit
// (they are written). A file that can't be read — a folder in its place included — is said once, at
// start, with an error box; from then on, through the run and the exit, it is neither read nor
// written, so the settings it may hold are never replaced by the defaults the program ran with.
class SettingsSession
{
public:
    explicit SettingsSession(QString fileName);
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;

    // Opens the start batch and reads the file once, telling the user when it can't be read.
    void BeginStart();
    // Writes what the owners put into the start batch, telling a failed write. After an unreadable
    // start the batch stays open, so that later readers find no file and writers are held back.
    void EndStart();
    // Opens the exit batch and reads the file once, telling the user when it can't be read (it is
    // not written then); after an unreadable start it says nothing.
    void BeginExit();
    // Writes what the owners put into the exit batch, telling a failed write, and ends it.
    void EndExit();

    bool UnreadableAtStart() const { return FUnreadableAtStart; }

private:
    void Open(const QString& consequence);
    void Commit();

    QString FFileName;
    std::optional<IniFileBatch> FBatch;
    bool FUnreadableAtStart = false;
};

} // namespace stumpex
