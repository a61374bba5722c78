// The surroundings the program sets up before its application, for the tests and benchmarks
// that run the sample game inside their own process: the application-data folder, the
// virtual clock, silent sound pumped by the frames, the game's packages mounted and plain
// widget managers; or, for a test without an application, the content alone. A
// ScopedSampleProgram takes them down again when its scope ends, however the test left it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Profile/ProfileManager.h"
#include "SampleGame.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

namespace sampletest {

// The game's content without the application's folders: the virtual clock from `startMs`,
// silent sound pumped by the frames, the game of `gameFolder` mounted, the engine's names looked
// up as the program looks them up; false when its packages do not mount.
inline bool StartSampleContent(const std::filesystem::path& gameFolder = kGameFolder, uint32_t startMs = 1000)
{
    Ovek::DefineEngineNames();
    tesk::MsTimer::UseVirtualClock(startMs);
    tesk::sound::SetPumpedPasses(true);
    tesk::sound::StartSilent({}, {});
    return MountGame(gameFolder);
}

// Takes the content down: no sound, no file system, the real clock again.
inline void StopSampleContent()
{
    tesk::sound::Shutdown();
    tesk::sound::SetPumpedPasses(false);
    tesk::vfs::Shutdown();
    tesk::MsTimer::UseRealClock();
}

// Sets the surroundings up: the application-data folder in `dataFolder` (named after
// `programName`), plain widget managers and the game's content (StartSampleContent); false
// when its packages do not mount.
inline bool StartSampleProgram(const char* programName, const std::string& dataFolder,
                               const std::filesystem::path& gameFolder = kGameFolder)
{
    setenv("APPDATA", dataFolder.c_str(), 1);
    const char* const arguments[] = {programName, "-ard=cwd"};
    tesk::AppPaths::Create(2, arguments);
    tesk::AppPaths::Update(2, arguments);
    tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
    Fendle::FendleAppBase::SetWidgetManagerFactory(
        []() -> Fendle::WidgetManagerBase* { return new Fendle::WidgetManager(); });
    return StartSampleContent(gameFolder);
}

// Takes the surroundings down, with the players' holder the application leaves behind. The
// application itself is gone by then.
inline void StopSampleProgram()
{
    ProfileManagerHolder::Destroy();
    tesk::AppPaths::Destroy();
    Fendle::FendleAppBase::SetWidgetManagerFactory(nullptr);
    StopSampleContent();
}

// The surroundings for the length of a scope: declared before the application, so that the
// application ends first.
class ScopedSampleProgram {
public:
    ScopedSampleProgram() = default;
    ScopedSampleProgram(const ScopedSampleProgram&) = delete;
    ScopedSampleProgram& operator=(const ScopedSampleProgram&) = delete;
    ~ScopedSampleProgram() { Stop(); }

    // The whole surroundings (StartSampleProgram).
    bool Start(const char* programName, const std::string& dataFolder,
               const std::filesystem::path& gameFolder = kGameFolder)
    {
        mStarted = Started::kProgram;
        return StartSampleProgram(programName, dataFolder, gameFolder);
    }
    // The content alone, for a test that makes no application (StartSampleContent).
    bool StartContent(const std::filesystem::path& gameFolder = kGameFolder, uint32_t startMs = 1000)
    {
        mStarted = Started::kContent;
        return StartSampleContent(gameFolder, startMs);
    }
    // Takes down what was started, before the scope ends when the test goes on without it.
    void Stop()
    {
        if (mStarted == Started::kProgram)
            StopSampleProgram();
        else if (mStarted == Started::kContent)
            StopSampleContent();
        mStarted = Started::kNothing;
    }

private:
    enum class Started { kNothing, kContent, kProgram };
    Started mStarted = Started::kNothing;
};

} // namespace sampletest
