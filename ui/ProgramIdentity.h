#pragma once

namespace stumpex {

// Names the program for Qt: its name (the folder of its settings), its version and the desktop
// entry it belongs to. No display name is set: Qt would append it to the caption of every window
// and message box ("Подтверждение — Таксомер"), and the captions are the program's own, exactly.
void SetProgramIdentity();

} // namespace stumpex
