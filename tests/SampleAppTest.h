// The fixture of the tests that play the sample game's application in their own process: the
// program's surroundings, the properties, the application with the sample game loaded and the
// player "Ann" chosen, and the story's first location (the Shore) started, its in-game board
// taken over; a picture frame to draw the screen into, and the steps of the virtual clock.
// The game's log goes to a folder of the test's own.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "SampleGameApp.h"
#include "SampleProgram.h"
#include "Source/Clicks.h"
#include "_fendle/GoldenPicture.h"
#include "core/LogCapture.h"
#include "core/TempFolder.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/MsTimer.h"

namespace sampletest {

class SampleAppTest : public ::testing::Test {
protected:
    // `programName` names the application-data folder.
    explicit SampleAppTest(const char* programName) : mProgramName(programName) {}

    // A fixture that sets up more calls this first and goes on only when it went through
    // (neither skipped nor failed).
    void SetUp() override
    {
        if (!SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        mStarted = true;
        ASSERT_TRUE(program.Start(mProgramName, data.Path()));
        ASSERT_NO_FATAL_FAILURE(BeforeApp());
        props = std::make_unique<tesk::AppProps>();
        ASSERT_TRUE(tesk::LoadProps(*props, "properties.xml"));
        ASSERT_NO_FATAL_FAILURE(AdjustProps(*props));
        app = std::make_unique<GameApp>();
        ASSERT_NO_FATAL_FAILURE(LoadSampleGame(*app));
        ASSERT_NO_FATAL_FAILURE(AfterLoad());
        manager = dynamic_cast<Fendle::WidgetManager*>(app->WidgetManager());
        ASSERT_NE(manager, nullptr);
        manager->SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        board = StartFirstLocation(*app);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(frame.Ready());
    }
    // The board and the application go first, then what BeforeApp set up (AfterApp).
    void TearDown() override
    {
        if (!mStarted)
            return;
        if (board != nullptr)
            app->RemoveGameBoard();
        app.reset();
        props.reset();
        AfterApp();
    }

    // What a fixture adds around the application: before it is made, to the properties it
    // reads, once the sample game has loaded, and after it has gone.
    virtual void BeforeApp() {}
    virtual void AdjustProps(tesk::AppProps&) {}
    virtual void AfterLoad() {}
    virtual void AfterApp() {}

    // Frames of the game for `seconds` of the virtual clock, 20 ms each.
    void Step(float seconds)
    {
        for (int i = static_cast<int>(seconds * 50.0f + 0.5f); i > 0; --i) {
            tesk::MsTimer::AdvanceVirtualClock(20);
            app->UpdateF(2.0f);
            played += 0.02f;
        }
    }
    // A click, with a frame between the button's press and its release.
    void Click(int x, int y) { clicktest::Click(*manager, x, y, [this] { Step(0.02f); }); }
    // The whole screen drawn as it stands.
    boost::intrusive_ptr<Fendle::MemoryImage> Draw()
    {
        return frame.Draw(1024, 768, 0xFF000000u, [this](Fendle::Graphics& graphics) { manager->DrawScreen(graphics); });
    }

    LogCapture log;
    TempFolder data;
    ScopedSampleProgram program;
    std::unique_ptr<tesk::AppProps> props;
    std::unique_ptr<GameApp> app;
    Fendle::WidgetManager* manager = nullptr;
    Game_Board* board = nullptr;
    goldentest::PictureFrame frame;
    float played = 0.0f;  // the game time stepped since the first location started

private:
    const char* mProgramName;
    bool mStarted = false;
};

} // namespace sampletest
