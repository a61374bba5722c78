// The sample game's menus in a test: its packages and manifest, a game application (for the
// resources, the game structure and the cursor sets), the players in a temporary
// application-data folder, and a widget manager driven by injected mouse and key input on
// the virtual clock.
#pragma once

#include "GameApp.h"
#include "GuiTestSupport.h"
#include "Profile/ProfileManager.h"
#include "SampleGame.h"
#include "Source/Clicks.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "core/TempFolder.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace menutest {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_GT(Ovek::Gui::Res::Kind(), 0);
        tesk::MsTimer::UseVirtualClock(1000);
        Ovek::UpdateAnimaClock();
        const char* saved = std::getenv("APPDATA");
        mHadAppData = saved != nullptr;
        mPreviousAppData = saved ? saved : "";
        setenv("APPDATA", mFolder.Path().c_str(), 1);
        const char* argv[] = {"/opt/game/vantrel"};
        tesk::AppPaths::Create(1, argv);
        tesk::AppPaths::Instance()->SetTitle(nstd::string("MenuTest"));
        tesk::AppPaths::Update(1, argv);
        std::filesystem::create_directories(DataFolder());
        props = std::make_unique<tesk::AppProps>();
        app = std::make_unique<GameApp>();
        ASSERT_TRUE(sampletest::MountSampleGame());
        sampletest::LoadSampleManifest(*Fendle::ResourceManager::Get());
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(Fendle::ResourceManager::Get()->LoadGroup("Init", load)) << load.error;
        app->LoadGameStructure();
        ProfileManagerHolder::Create("Profiles.xml");
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    void TearDown() override
    {
        if (!app)
            return;
        manager.RemoveAllWidgets(false, false);
        ProfileManagerHolder::Destroy();
        app.reset();
        props.reset();
        tesk::AppPaths::Destroy();
        tesk::vfs::Shutdown();
        tesk::MsTimer::UseRealClock();
        if (mHadAppData)
            setenv("APPDATA", mPreviousAppData.c_str(), 1);
        else
            unsetenv("APPDATA");
    }

    std::string DataFolder() const { return mFolder.Path() + "/Vantrel/MenuTest/"; }

    // Frames of 100 ms: the widgets update, the animation clock moves on.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            manager.UpdateFrameF(10);
            tesk::MsTimer::AdvanceVirtualClock(100);
            Ovek::UpdateAnimaClock();
        }
    }
    void Click(int x, int y) { clicktest::Click(manager, x, y); }
    void Type(const std::string& text)
    {
        for (unsigned char c : text)
            manager.KeyChar(c);
    }
    // The whole screen drawn once, as the frame loop would.
    boost::intrusive_ptr<Fendle::MemoryImage> DrawScreen()
    {
        return frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& graphics) { manager.DrawScreen(graphics); });
    }
    void SetProperty(const char* key, bool value) { (*props)[key] = value; }
    void SetProperty(const char* key, int value) { (*props)[key] = value; }

    TempFolder mFolder;
    std::unique_ptr<tesk::AppProps> props;
    std::unique_ptr<GameApp> app;
    Fendle::WidgetManager manager;
    goldentest::PictureFrame frame;
    guitest::Recorder owner;

private:
    bool mHadAppData = false;
    std::string mPreviousAppData;
};

} // namespace menutest
