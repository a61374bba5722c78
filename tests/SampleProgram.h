// The surroundings the program sets up before its application, for the tests and benchmarks
// that run the sample game inside their own process: the application-data folder, the
// virtual clock, silent sound pumped by the frames, the game's packages mounted and plain
// widget managers. A ScopedSampleProgram takes them down again when its scope ends, however
// the test left it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Profile/ProfileManager.h"
#include "SampleGame.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

namespace sampletest {

// Sets the surroundings up: the application-data folder in `dataFolder` (named after
// `programName`), the virtual clock, silent sound, the game of `gameFolder` mounted; false
// when its packages do not mount.
inline bool StartSampleProgram(const char* programName, const std::string& dataFolder,
                               const std::filesystem::path& gameFolder = kGameFolder)
{
    setenv("APPDATA", dataFolder.c_str(), 1);
    const char* const arguments[] = {programName, "-ard=cwd"};
    tesk::AppPaths::Create(2, arguments);
    tesk::AppPaths::Update(2, arguments);
    tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
    tesk::MsTimer::UseVirtualClock(1000);
    tesk::sound::SetPumpedPasses(true);
    tesk::sound::StartSilent({}, {});
    Fendle::FendleAppBase::SetWidgetManagerFactory(
        []() -> Fendle::WidgetManagerBase* { return new Fendle::WidgetManager(); });
    return MountGame(gameFolder);
}

// Takes the surroundings down, with the players' holder the application leaves behind. The
// application itself is gone by then.
inline void StopSampleProgram()
{
    ProfileManagerHolder::Destroy();
    tesk::AppPaths::Destroy();
    Fendle::FendleAppBase::SetWidgetManagerFactory(nullptr);
    tesk::sound::Shutdown();
    tesk::sound::SetPumpedPasses(false);
    tesk::vfs::Shutdown();
}

// The surroundings for the length of a scope: declared before the application, so that the
// application ends first.
class ScopedSampleProgram {
public:
    ScopedSampleProgram() = default;
    ScopedSampleProgram(const ScopedSampleProgram&) = delete;
    ScopedSampleProgram& operator=(const ScopedSampleProgram&) = delete;
    ~ScopedSampleProgram()
    {
        if (mStarted)
            StopSampleProgram();
    }

    bool Start(const char* programName, const std::string& dataFolder,
               const std::filesystem::path& gameFolder = kGameFolder)
    {
        mStarted = true;
        return StartSampleProgram(programName, dataFolder, gameFolder);
    }

private:
    bool mStarted = false;
};

} // namespace sampletest
