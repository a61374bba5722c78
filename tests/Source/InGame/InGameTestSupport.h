// A temporary data root with the heads-up display's layout and small scenes, a resource
// manager, a widget manager at 1024 x 768, a player profile in story mode and the
// application properties, for the panels of the in-game screen.
#pragma once

#include "../Gui/GuiTestSupport.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace ingametest {

inline std::string HudButton(const std::string& id, const std::string& type, const std::string& rect)
{
    return "<Button id=\"" + id + "\" type=\"" + type + "\" obj_path=\"parts/button\" rect=\"" + rect + "\">" +
           guitest::kStates + "</Button>";
}

class InGameTest : public guitest::GuiFilesTest {
protected:
    void SetUp() override
    {
        GuiFilesTest::SetUp();
        Write("guis/game_gui/parts/glow.xml", guitest::kGlowContainer);
        Write("guis/game_gui/parts/button.xml", guitest::kButtonScene);
        mProps = std::make_unique<tesk::AppProps>();
        const char* saved = std::getenv("APPDATA");
        mSavedAppData = saved ? saved : "";
        mHadAppData = saved != nullptr;
        setenv("APPDATA", (root / "appdata").c_str(), 1);
        const char* argv[] = {"/opt/game/vantrel"};
        tesk::AppPaths::Create(1, argv);
        tesk::AppPaths::Instance()->SetTitle(nstd::string("InGame"));
        tesk::AppPaths::Update(1, argv);
        tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
        // The paths point the resource folder at the program's; the test's data stays.
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        ProfileManagerHolder::Create("Profiles.xml");
        ChooseProfile(nstd::string("Tester"));
        Game().GameMode = ProfileGameState::kModeStory;
    }
    void TearDown() override
    {
        ProfileManagerHolder::Destroy();
        tesk::AppPaths::Destroy();
        if (mHadAppData)
            setenv("APPDATA", mSavedAppData.c_str(), 1);
        else
            unsetenv("APPDATA");
        mProps.reset();
        GuiFilesTest::TearDown();
    }

    ProfileGameState& Game() { return GetProfileManager()->GetCurrentProfileForWrite().gameState; }
    LocationState& Record(const char* location = "shore") { return *Game().GetLocationState(location); }
    tesk::AppProps& Props() { return *mProps; }
    // One update of every widget of the manager by that many seconds.
    void Step(float seconds) { manager.UpdateFrameF(seconds * 100.0f); }

private:
    std::unique_ptr<tesk::AppProps> mProps;
    std::string mSavedAppData;
    bool mHadAppData = false;
};

} // namespace ingametest
