#pragma once

// The main window with its cut dialog wired as the program wires them, over the catalogs and
// folders of CutDialogsTest: the start of every test that follows a user through the windows.

#include "CutDialogTestSupport.h"

#include "platform/widgets/FileDialogs.h"
#include "ui/CutCommands.h"
#include "ui/ItemProperty.h"
#include "ui/Main.h"

#include <memory>

namespace stumpex::test {

class MainWindowAndCutDialogTest : public CutDialogsTest
{
protected:
    void TearDown() override
    {
        SetFileDialogHandlerForTesting({});
        FCutDialog.reset();
        FormMain = nullptr;
        FWindow.reset();
        CutDialogsTest::TearDown();
    }

    // The program starts: the main window reads the settings as they are now.
    void StartWindow()
    {
        FWindow = std::make_unique<TFormMain>();
        FormMain = FWindow.get();
        FCutDialog = std::make_unique<CutDialogOnDemand>(FWindow.get());
        WireCutCommands(*FWindow, *FCutDialog);
    }

    std::unique_ptr<TFormMain> FWindow;
    std::unique_ptr<CutDialogOnDemand> FCutDialog; // the cut dialog, made at the first command as in the program
};

} // namespace stumpex::test
