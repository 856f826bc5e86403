#pragma once

#include "support/TestSupport.h"

#include "config/PathFinder.h"
#include "data/CutItems.h"
#include "data/SpicesItems.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <memory>

namespace stumpex::test {

// The main window with the modules it stands on, made as the program makes them (path finder in a
// fresh folder, scratch species lines, the cuts module, the window) and taken down in reverse.
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPathFinder = std::make_unique<TPathFinder>(FTemp.Path(QStringLiteral("config")),
                                                    FTemp.Path(QStringLiteral("program")),
                                                    FTemp.Path(QStringLiteral("data")));
        PathFinder = FPathFinder.get();
        FSpices = std::make_unique<TDMSpices>();
        DMSpices = FSpices.get();
        FCuts = std::make_unique<TDMCuts>();
        DMCuts = FCuts.get();
        FWindow = std::make_unique<TFormMain>();
        FormMain = FWindow.get();
    }

    void TearDown() override
    {
        FormMain = nullptr;
        FWindow.reset();
        DMCuts = nullptr;
        FCuts.reset();
        DMSpices = nullptr;
        FSpices.reset();
        PathFinder = nullptr;
        FPathFinder.reset();
    }

    TempFolder FTemp;
    std::unique_ptr<TPathFinder> FPathFinder;
    std::unique_ptr<TDMSpices> FSpices;
    std::unique_ptr<TDMCuts> FCuts;
    std::unique_ptr<TFormMain> FWindow;
};

} // namespace stumpex::test
