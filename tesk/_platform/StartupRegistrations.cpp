// The process-wide set-up, in one fixed order, before the process entry's first step.
#include "tesk/_platform/StartupRegistrations.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tesk/_fendle/AppSound.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/VfsResIO.Font.h"
#include "tesk/_fendle/VfsResIO.Image.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_platform/CrashReporter.h"
#include "tesk/_platform/HeadlessBackend.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/_platform/SdlBackend.h"
#include "tesk/_platform/WIN_FendleAppBase.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/sound/VfsResIO.Sound.h"

namespace tesk {

namespace {

// The headless driver lives as long as the registrations; the window layer reaches it
// when it makes its back end.
std::unique_ptr<Fendle::HeadlessDriver> gDriver;
bool gHeadless = false;
// Set when there is neither a display nor an input script.
bool gNothingToShow = false;

Fendle::WinPlatform* MakeWindowLayer(Fendle::FendleAppBase& app)
{
    if (!gHeadless)
        return new Fendle::WIN_FendleAppBase(app, std::make_unique<Fendle::SdlBackend>());
    auto backend = std::make_unique<Fendle::HeadlessBackend>();
    // The display a headless run pretends to have, as "<width>x<height>"; unset, none.
    int width = 0;
    int height = 0;
    const char* desktop = std::getenv("TESK_HEADLESS_DESKTOP");
    if (desktop && std::sscanf(desktop, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
        backend->SetDesktopSize(width, height);
    if (gDriver)
        backend->SetPumpHook([](Fendle::HeadlessBackend& b) { gDriver->Feed(b); });
    return new Fendle::WIN_FendleAppBase(app, std::move(backend));
}

Fendle::WidgetManagerBase* MakeWidgetManager()
{
    return new Fendle::WidgetManager();
}

// The crash report's header, and the application's notice once the report is written.
void InstallCrashHooks()
{
    crash::ApplicationHooks hooks;
    hooks.state = [](const char*& title, int& windowed) {
        const Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance();
        if (!app)
            return false;
        const tesk::AppPaths* paths = tesk::AppPaths::Instance();
        title = paths ? paths->Title().c_str() : "";
        windowed = app->Windowed();
        return true;
    };
    hooks.faultOccurred = [] {
        if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance()) {
            app->SEHOccured();
            app->GetExtraText();
        }
    };
    crash::SetApplicationHooks(hooks);
}

void InstallSoundHooks()
{
    Fendle::AppSound& sound = Fendle::AppSound::Get();
    sound.stopAllMusic = [] { tesk::sound::Music::StopAll(0.0f); };
    sound.silence = [] {
        tesk::sound::MusicMasterVolume = 0.0f;
        tesk::sound::EffectsMasterVolume = 0.0f;
    };
    sound.raiseMute = tesk::sound::RaiseMute;
    sound.lowerMute = tesk::sound::LowerMute;
    sound.muteCount = [] { return static_cast<unsigned>(tesk::sound::MuteCount()); };
}

// Entry kinds register themselves from files of static libraries, which a program links
// only when it names something in them: naming each here keeps every kind in every program.
// "Cursor" takes its kind number here.
void LinkEntryKinds()
{
    Fendle::ResourceManager::SoundRes::Linked();
    CursorRes::Kind();
    VFS::ImageRes::Linked();
    VFS::FontRes::Linked();
    VFS::SoundRes::Linked();
}

// SIGINT and SIGTERM take the road of a window close, so the game saves.
void OnTerminationSignal(int)
{
    Fendle::gShutdownRequested = true;
}

void OnBrokenPipe(int) {}

const char* FindSwitchValue(int argc, char** argv, const char* prefix)
{
    size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, length) == 0)
            return argv[i] + length;
    return nullptr;
}

} // namespace

bool HeadlessAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-headless") == 0)
            return true;
    const char* env = std::getenv("TESK_HEADLESS");
    return env && std::strcmp(env, "1") == 0;
}

bool WantsHeadless(int argc, char** argv)
{
    return HeadlessAsked(argc, argv) || !Fendle::SdlBackend::Available();
}

bool NothingToShow()
{
    return gNothingToShow;
}

StartupRegistrations::StartupRegistrations(int argc, char** argv)
{
    // Packages and properties are read before the log can open; their lines are kept.
    KeepLogLinesUntilOpen();
    LinkEntryKinds();
    InstallSoundHooks();
    InstallCrashHooks();
    mCrashReporter = std::make_unique<crash::FilterInstaller>();
    const bool asked = HeadlessAsked(argc, argv);
    gHeadless = asked || !Fendle::SdlBackend::Available();
    if (gHeadless) {
        gDriver = std::make_unique<Fendle::HeadlessDriver>();
        const char* script = FindSwitchValue(argc, argv, "-script:");
        if (!script)
            script = std::getenv("TESK_INPUT_SCRIPT");
        if (script) {
            gDriver->LoadScriptFile(script);
        } else if (!asked) {
            // No display and nothing to play: the program says so and does not start.
            gNothingToShow = true;
            std::fputs("No display could be opened, and no input script was given: there is nothing to show or "
                       "play.\nStart the game where a display is (DISPLAY or WAYLAND_DISPLAY set), or play it "
                       "headless with an input script: -script:<file> (or TESK_INPUT_SCRIPT=<file>).\n",
                       stderr);
        } else {
            std::fputs("Headless without an input script: the game starts and ends at its first frame "
                       "(-script:<file> plays one).\n",
                       stderr);
        }
    }
    Fendle::WinPlatform::SetFactory(MakeWindowLayer);
    Fendle::FendleAppBase::SetWidgetManagerFactory(MakeWidgetManager);
    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
    // A write past the file-size limit fails with "File too large" and is told like a full
    // disk; by default the signal would end the game at its first save.
    std::signal(SIGXFSZ, SIG_IGN);
    // A write to a display connection that the server has dropped fails with EPIPE, and the X
    // library then tells the lost display, which closes the game in order; by default the
    // signal would end it silently, unsaved. A handler, not SIG_IGN, so that a program the game
    // starts (the desktop's opener) gets the signal's default back.
    std::signal(SIGPIPE, OnBrokenPipe);
}

StartupRegistrations::~StartupRegistrations()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    Fendle::FendleAppBase::SetWidgetManagerFactory(nullptr);
    Fendle::WinPlatform::SetFactory(nullptr);
    gDriver.reset();
    mCrashReporter.reset();
    crash::SetApplicationHooks(crash::ApplicationHooks());
    Fendle::AppSound::Get() = Fendle::AppSound();
}

} // namespace tesk
