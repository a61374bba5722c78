// The program's profile manager over a temporary user-data folder, with one player playing
// the story: what level tests need to save a level into "Profile.xml" and read it back.
#pragma once

#include "Profile/ProfileManager.h"
#include "core/TempFolder.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace savetest {

class StoryProfile {
public:
    StoryProfile()
    {
        const char* saved = std::getenv("APPDATA");
        mHadAppData = saved != nullptr;
        mPrevious = saved != nullptr ? saved : "";
        setenv("APPDATA", mFolder.Path().c_str(), 1);
        const char* argv[] = {"/opt/game/vantrel"};
        tesk::AppPaths::Create(1, argv);
        tesk::AppPaths::Instance()->SetTitle(nstd::string("Test"));
        tesk::AppPaths::Update(1, argv);
        tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
        ProfileManagerHolder::Create("Profiles.xml");
        ChooseProfile(nstd::string("Ann"));
        StoryMode();
    }
    ~StoryProfile()
    {
        ProfileManagerHolder::Destroy();
        tesk::AppPaths::Destroy();
        if (mHadAppData)
            setenv("APPDATA", mPrevious.c_str(), 1);
        else
            unsetenv("APPDATA");
    }
    StoryProfile(const StoryProfile&) = delete;
    StoryProfile& operator=(const StoryProfile&) = delete;

    // The profile keeps one location record only while a story or extra play runs.
    static void StoryMode()
    {
        GetProfileManager()->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    }
    // Writes the profile as the game does, quits and starts again: a new manager reads it.
    // Returns the bytes written.
    std::string SaveAndRestart()
    {
        GetProfileManager()->GetCurrentProfileForWrite();
        SaveProfiles();
        std::ifstream in(mFolder.Path() + "/Vantrel/Test/0/Profile.xml", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ProfileManagerHolder::Create("Profiles.xml");
        StoryMode();
        return bytes.str();
    }
    static LevelState* Level(const nstd::string& location, const char* level)
    {
        return GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLevelState(location, nstd::string(level));
    }

private:
    TempFolder mFolder;
    std::string mPrevious;
    bool mHadAppData = false;
};

} // namespace savetest
