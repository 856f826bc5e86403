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
        FormItemProperty = nullptr;
        FDialog.reset();
        FormMain = nullptr;
        FWindow.reset();
        CutDialogsTest::TearDown();
    }

    // The program starts: the main window reads the settings as they are now.
    void StartWindow()
    {
        FWindow = std::make_unique<TFormMain>();
        FormMain = FWindow.get();
        FDialog = std::make_unique<TFormItemProperty>(FWindow.get());
        FormItemProperty = FDialog.get();
        WireCutCommands(*FWindow, *FDialog);
    }

    std::unique_ptr<TFormMain> FWindow;
    std::unique_ptr<TFormItemProperty> FDialog;
};

} // namespace stumpex::test
