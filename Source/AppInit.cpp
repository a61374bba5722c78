// The program's start-up and shutdown: paths, file system, command processor, key
// bindings, properties, title and log, the application and the script host, and their
// release in the opposite order.
#include "AppInit.h"

#include "GameApp.h"
#include "StartScript.h"
#include "sqwrap/VM.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/GameCPU.h"
#include "tesk/core/ObjectPool.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/KbdBinds.h"
#include "tesk/sound/SoundSystem.h"

bool gCollectorsEdition = false;

namespace {

// The title that names the application-data folder when the properties give none.
constexpr const char* kDefaultTitle = "VANTREL_PROJECT";

Ovek::GameCPU* gCommandProcessor = nullptr;
tesk::KbdBinds* gKeyBindings = nullptr;
tesk::AppProps* gProperties = nullptr;
GameApp* gApp = nullptr;
// The exit code of a start whose application did not come up.
constexpr int kFailedStart = 3;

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

void LoadProperties(int argc, const char* const* argv)
{
    if (tesk::AppProps::Instance() == nullptr)
        gProperties = new tesk::AppProps;
    tesk::AppProps::Instance()->Init(argc, argv);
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

int AppInit(int argc, const char* const* argv)
{
    StartPaths(argc, argv);
    MountFileSystem();
    gCommandProcessor = new Ovek::GameCPU;
    gKeyBindings = new tesk::KbdBinds;
    LoadProperties(argc, argv);
    NameAppDataFolder(argc, argv);
    OpenLog();
    tesk::sound::StartForApp();
    // Manifest "PSystem" entries build their definitions through the particle code.
    Ovek::InstallParticleResources();
    gApp = new GameApp;
    // Init sees the arguments as the command line gave them; nothing changes them.
    if (!gApp->Init(argc, const_cast<char**>(argv)))
        return kFailedStart;
    StartScript();
    return 0;
}

int AppStep()
{
    return gApp && gApp->UpdateAppStep() ? 0 : 1;
}

void AppShutdown()
{
    delete gApp;
    gApp = nullptr;
    Sqwrap::DeleteScriptVM();
    if (tesk::AppProps::Instance() != nullptr)
        tesk::AppProps::Instance()->Clear();
    delete gProperties;
    gProperties = nullptr;
    delete gKeyBindings;
    gKeyBindings = nullptr;
    delete gCommandProcessor;
    gCommandProcessor = nullptr;
    tesk::sound::Shutdown();
    tesk::vfs::Shutdown();
    tesk::mem::ObjectPool::ReleaseAllPools();
    tesk::AppPaths::Destroy();
}
