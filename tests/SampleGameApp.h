// A game application made by the test over the sample game: the program's surroundings, the
// sample game's resources (the manifest with its groups "Init" and "Game", and, on request,
// the game structure and a current player) and the story's first location. The test sets up
// the program's surroundings first (a ScopedSampleProgram) and loads its properties before it
// makes the application.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "Profile/ProfileManager.h"
#include "SampleGame.h"
#include "SampleProgram.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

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

// Starts the story list's first entry (a new game's first location, built on its thread) and
// plays frames until its in-game board has taken over; the board, or null when none came.
inline Game_Board* StartFirstLocation(GameApp& app)
{
    app.StartListEntry(1);
    for (int frames = 0; app.LocationScreen() != nullptr && frames < 20000; ++frames) {
        app.UpdateF(2);
        tesk::thread::Sleep(1);
    }
    return app.GetGameBoard();
}

} // namespace sampletest
