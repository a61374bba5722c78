// The sample game's resources loaded into a game application made by the test: the manifest
// with its groups "Init" and "Game", and, on request, the game structure and a current player.
// The test mounts the game first (sampletest::MountSampleGame) and loads its properties
// before it makes the application.
#pragma once

#include <gtest/gtest.h>

#include "GameApp.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/ResourceManager.h"

namespace sampletest {

enum class WithPlayer { kNo, kYes };

// Loads the manifest and the groups; with a player also the game structure and the profile
// holder with the player "Ann" chosen (the test destroys the holder).
inline void LoadSampleGame(GameApp& app, WithPlayer player = WithPlayer::kYes)
{
    Fendle::ResourceManager& resources = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(resources.LoadManifest(tesk::vfs::Path(GameApp::kManifest), parse)) << parse.error;
    for (const char* group : {GameApp::kInitGroup, GameApp::kGameGroup}) {
        Fendle::ResourceManager::LoadContext load;
        ASSERT_TRUE(resources.LoadGroup(group, load)) << load.error;
    }
    if (player == WithPlayer::kNo)
        return;
    ASSERT_TRUE(app.LoadGameStructure());
    ProfileManagerHolder::Create("Profiles.xml");
    ChooseProfile(nstd::string("Ann"));
}

} // namespace sampletest
