#pragma once

#include <QString>

namespace stumpex {

// Names the program for Qt: its name (the folder of its settings), its version and the desktop
// entry it belongs to. No display name is set: Qt would append it to the caption of every window
// and message box ("Подтверждение — Таксомер"), and the captions are the program's own, exactly.
void SetProgramIdentity();

// Qt keeps the file dialog's history in a settings file of its own ("QtProject.conf"), which would
// land in ~/.config beside every other program's; it goes into the program's own settings folder
// instead.
void KeepToolkitSettingsIn(const QString& folder);

} // namespace stumpex
