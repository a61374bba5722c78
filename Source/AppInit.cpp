// The program's start-up and shutdown: paths, file system, command processor, key
// bindings, properties, title and log, sound, the application and the script host, and
// their release in the opposite order.
#include "AppInit.h"

#include <new>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "GameApp.h"
#include "StartScript.h"
#include "sqwrap/VM.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/GameCPU.h"
#include "tesk/core/ObjectPool.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/PropertyNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/misc/KbdBinds.h"
#include "tesk/sound/SoundSystem.h"

namespace {

// The title that names the application-data folder when the properties give none.
constexpr const char* kDefaultTitle = "VANTREL_PROJECT";
// The exit code of a start whose application did not come up.
constexpr int kFailedStart = 3;
// AppStep's answer once the main loop has ended.
constexpr int kLoopEnded = 1;

// A process singleton in static storage: made on first request, destroyed (never freed)
// at shutdown; asking again while it lives gives the same object.
template <class T>
class StaticInstance {
public:
    T* Create()
    {
        if (mObject == nullptr)
            mObject = new (mStorage) T;
        return mObject;
    }
    void Destroy()
    {
        if (mObject != nullptr)
            mObject->~T();
        mObject = nullptr;
    }
    T* Get() const { return mObject; }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
    T* mObject = nullptr;
};

StaticInstance<Ovek::GameCPU> gCommandProcessor;
StaticInstance<tesk::KbdBinds> gKeyBindings;
StaticInstance<tesk::AppProps> gProperties;
StaticInstance<GameApp> gApp;

// Creates the folder and lets the log use it, also for a report written before the log
// is opened under its own name.
void CreateAppDataFolder()
{
    const tesk::vfs::Path& folder = tesk::AppPaths::Instance()->AppDataFolder();
    tesk::CreateFolders(folder.Text());
    tesk::SetLogAppDataFolder(tesk::ToHostPath(folder.c_str()).c_str());
}

void StartPaths(int argc, const char* const* argv)
{
    tesk::AppPaths::Create(argc, argv);
    tesk::AppPaths::Update(argc, argv);
    CreateAppDataFolder();
}

// Missing folders are no error: the properties file then reports what is missing.
void MountFileSystem()
{
    tesk::vfs::Init();
    tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");
}

// What the reader of the properties told first (the file, line and column of a damaged
// one), while they are read; there is no application yet to show it.
std::string gPropertiesFault;
// Every fault told while they are read (an include that is empty, damaged or missing among
// them): a start that goes on hands them to the application's error list and box once it is
// there.
std::vector<std::string> gPropertiesFaults;
ContentErrorListener gOuterListener = nullptr;

void NotePropertiesFault(const char* text)
{
    if (gPropertiesFault.empty())
        gPropertiesFault = text;
    gPropertiesFaults.emplace_back(text);
    if (gOuterListener != nullptr)
        gOuterListener(text);
}

// The names the properties give (their includes are looked up as they are read), collected
// while they are read and looked up once the engine's lookups are defined.
tesk::NameUses gPropertiesNames;

void TellPropertiesFaults()
{
    std::vector<std::string> faults;
    faults.swap(gPropertiesFaults);
    for (const std::string& text : faults)
        ReportContentError(nstd::string(text.c_str()));
    tesk::NameResolver().Resolve(gPropertiesNames);
    gPropertiesNames.Clear();
}

// Without its properties the game would run under the default title, with its data in
// another folder: a missing or damaged file is told in one box, with the place of the
// damage, and the start fails.
bool LoadProperties(int argc, const char* const* argv)
{
    if (tesk::AppProps::Instance() == nullptr)
        gProperties.Create();
    gPropertiesFault.clear();
    gPropertiesFaults.clear();
    gOuterListener = SetContentErrorListener(&NotePropertiesFault);
    // The dialog bar's backdrop: a scene from the data root, named without its ".xml".
    tesk::DeclarePropertyName("DialogNodePath", tesk::names::kScene);
    gPropertiesNames.Clear();
    bool loaded = false;
    {
        tesk::CollectNames collect(gPropertiesNames);
        loaded = tesk::AppProps::Instance()->Init(argc, argv);
    }
    SetContentErrorListener(gOuterListener);
    gOuterListener = nullptr;
    if (loaded)
        return true;
    const std::string text =
        gPropertiesFault.empty()
            ? std::string("The file properties/properties.xml is missing or damaged; the game cannot start.")
            : "The file properties/properties.xml is damaged; the game cannot start.\n\n" + gPropertiesFault;
    tesk::GetMessageBoxHook()(text.c_str(), "Start-up error", tesk::kMbIconError);
    return false;
}

// The title names the application-data folder; survey and collector's-edition builds
// keep their data apart with a suffix each.
void NameAppDataFolder(int argc, const char* const* argv)
{
    const tesk::AppProps& props = *tesk::AppProps::Instance();
    tesk::AppPaths& paths = *tesk::AppPaths::Instance();
    paths.SetTitle(props.GetString("AppTitle", kDefaultTitle));
    tesk::AppPaths::Update(argc, argv);
    gCollectorsEdition = props.GetBool("CollectorsEdition", false);
    if (props.GetBool("Survey", false))
        paths.AppendToAppDataFolder("_Survey");
    if (gCollectorsEdition)
        paths.AppendToAppDataFolder("_CE");
    CreateAppDataFolder();
}

void OpenLog()
{
    const tesk::AppPaths& paths = *tesk::AppPaths::Instance();
    tesk::OpenLog(paths.ExeName().c_str());
    TESK_LOG << paths.ExeName() << " started: \"" << paths.Title() << "\", data in "
             << tesk::ToHostPath(paths.AppDataFolder().c_str()) << '\n';
}

} // namespace

Ovek::GameCPU* GetCommandProcessor()
{
    return gCommandProcessor.Get();
}

GameApp* CreateGameApp()
{
    return gApp.Create();
}

int AppMain(int argc, char** argv)
{
    int exitCode = AppInit(argc, argv);
    if (exitCode == 0) {
        while (AppStep() == 0) {
        }
        exitCode = gApp.Get() != nullptr ? gApp.Get()->ExitCode() : 0;
    }
    TESK_LOG << "ended with exit code " << exitCode << '\n';
    AppShutdown();
    return exitCode;
}

int AppInit(int argc, char** argv)
{
    StartPaths(argc, argv);
    MountFileSystem();
    gCommandProcessor.Create();
    gKeyBindings.Create();
    tesk::SetBindingCommands(&GameApp::kConsoleCommands);
    if (!LoadProperties(argc, argv)) {
        OpenLog();
        return kFailedStart;
    }
    NameAppDataFolder(argc, argv);
    OpenLog();
    tesk::sound::StartForApp();
    TESK_LOG << "Start-up: sound system started\n";
    // Manifest "PSystem" entries build their definitions through the particle code.
    Ovek::InstallParticleResources();
    // The engine's names are looked up by their owners; defined before any loading thread.
    Ovek::DefineEngineNames();
    GameApp* app = CreateGameApp();
    if (!app->Init(argc, argv)) {
        TESK_LOG << "Start-up: the application could not start\n";
        return kFailedStart;
    }
    // The window is up: the boxes can show.
    TellPropertiesFaults();
    StartScript(*Sqwrap::GetScriptVM());
    TESK_LOG << "Start-up: script host started; the frame loop begins\n";
    return 0;
}

// The log reaches its file after every frame, so a game that is killed keeps its last lines.
int AppStep()
{
    const bool goesOn = gApp.Get() != nullptr && gApp.Get()->UpdateAppStep();
    tesk::FlushLog();
    return goesOn ? 0 : kLoopEnded;
}

void AppShutdown()
{
    gApp.Destroy();
    Sqwrap::DeleteScriptVM();
    if (tesk::AppProps::Instance() != nullptr)
        tesk::AppProps::Instance()->Clear();
    gProperties.Destroy();
    gKeyBindings.Destroy();
    gCommandProcessor.Destroy();
    tesk::sound::Shutdown();
    tesk::vfs::Shutdown();
    tesk::mem::ObjectPool::ReleaseAllPools();
    tesk::AppPaths::Destroy();
    TESK_LOG << "Shutdown complete\n";
}
