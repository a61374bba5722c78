// A game application over a temporary data folder, with a resource manager, properties and
// a current player, for the tests of the cut-scene screen and the game flow.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameApp.h"
#include "Profile/ProfileManager.h"
#include "core/LogCapture.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

namespace flowtest {

class FlowTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(root);
        std::filesystem::create_directories(Dirs());
    }
    void TearDown() override
    {
        app.reset();
        ProfileManagerHolder::Destroy();
        tesk::AppPaths::Destroy();
        std::filesystem::current_path(mPrevious);
        VfsTest::TearDown();
    }

    void Write(const std::string& name, const std::string& text) { vfstest::WriteFile(Dirs() / name, text); }

    // Mounts what the test wrote (loose folders are listed when mounted), loads the
    // manifest's group "Init" when there is one, and makes the application with a player.
    void Start()
    {
        // The players' files go to an application-data folder of the test's own; the
        // resources come from the current folder, the test's.
        setenv("APPDATA", (root / "appdata").c_str(), 1);
        const char* const arguments[] = {"flowtest", "-ard=cwd"};
        tesk::AppPaths::Create(2, arguments);
        tesk::AppPaths::Update(2, arguments);
        tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        // The application brings the resource manager.
        app = std::make_unique<GameApp>();
        if (std::filesystem::exists(Dirs() / "properties/resources.xml")) {
            Fendle::ResourceManager& resources = *Fendle::ResourceManager::Get();
            Fendle::ResourceManager::ParseContext parse;
            ASSERT_TRUE(resources.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
            Fendle::ResourceManager::LoadContext load;
            ASSERT_TRUE(resources.LoadGroup("Init", load)) << load.error;
        }
        ProfileManagerHolder::Create("Profiles.xml");
        ChooseProfile(nstd::string("Ann"));
    }

    // Advances a widget by seconds in frames of 0.1 s, or of the given hundredths.
    template <class W>
    static void Play(W& widget, float seconds, int frame = 10)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100 / frame + 0.5f); ++i)
            widget.UpdateF(static_cast<float>(frame));
    }

    LogCapture log;
    tesk::AppProps props;
    std::unique_ptr<GameApp> app;
    std::filesystem::path mPrevious;
};

} // namespace flowtest
