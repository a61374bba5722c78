// The game's "cm:" console commands: developer shortcuts and application switches.
#include "AppGlobals.h"
#include "AppInit.h"
#include "DeveloperSwitches.h"
#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "Gui/MenuFlow.h"

#include <sstream>

#include "Settings/GameStructure.h"
#include "tesk/_fendle/ListWidget.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/_ovek/ParticleSwitches.h"
#include "tesk/core/Debug.h"
#include "tesk/core/GameCPU.h"
#include "tesk/misc/AppProps.h"

bool gShowTooltips = false;
int gSoundInfoRequests = 0;
int gAmbientInfoMode = 0;
bool gContainersShown = false;
bool gLocationListShown = false;

namespace {

// The number of developer overlay modes "cm:location.hideObjects" steps through.
constexpr int kHideObjectsModes = 3;
constexpr const char* kLocationListResource = "GUI_LOCATION_LIST";
// The list control inside the location list's layout.
constexpr int kLocationListControl = 0;
constexpr const char* kParallaxMark = "----------";
constexpr const char* kExtraMark = "__[CE]";

bool DeveloperMode()
{
    return tesk::gDeveloperMode != 0;
}

// The number at the start of an argument (blanks before it skipped); -1 without one.
int ReadIndex(const char* text)
{
    std::istringstream stream(text != nullptr ? text : "");
    int value = -1;
    if (!(stream >> value))
        return -1;
    return value;
}

// A test of the assertion report, for developers.
void TestAssertion()
{
    static unsigned char ignore = 0;
    tesk::LogStream(tesk::LogAt("GameApp", 270)) << "AssertionFailed" << "  Test" << '\n';
    tesk::AssertFailed("!tesk::gDeveloperMode", &ignore);
}

// A test of the fatal error report, for developers.
void TestFatalError()
{
    tesk::LogStream(tesk::LogAt("GameApp", 271)) << "FatalError" << "  Test" << '\n';
    tesk::FatalError("DBG_FERR");
}

// The list widget of the location list's layout, one line per list entry: the story list,
// then the extra list; its numbering is the one "cm:location.start" takes.
boost::intrusive_ptr<Fendle::Widget> MakeLocationList(const GameStructure& structure)
{
    boost::intrusive_ptr<Fendle::Widget> widget;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Ovek::Gui::Proto* proto = resources != nullptr
                                  ? Ovek::Gui::FindResource(resources->FindRes(kLocationListResource, Ovek::Gui::Res::Kind()))
                                  : nullptr;
    if (proto == nullptr)
        return widget;
    widget = Ovek::Gui::Proto::CreateWidget(*proto);
    auto* list = widget ? dynamic_cast<Fendle::ListWidget*>(widget->FindWidget(kLocationListControl)) : nullptr;
    if (list == nullptr)
        return widget;
    auto addLine = [&](const StructureEntry& entry, const char* suffix) {
        nstd::string line = entry.kind == StructureEntry::kParallax ? nstd::string(kParallaxMark) : nstd::string();
        line += entry.name;
        line += nstd::string(suffix);
        list->AddLine(line, false);
    };
    for (const StructureEntry& entry : structure.StoryList())
        addLine(entry, "");
    for (const StructureEntry& entry : structure.ExtraList())
        addLine(entry, kExtraMark);
    return widget;
}

} // namespace

void GameApp::ToggleLocationList(bool show)
{
    auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager());
    if (manager == nullptr)
        return;
    AppGlobals& globals = Globals();
    if (gLocationListShown) {
        if (globals.locationList && globals.locationList->mManager != nullptr)
            manager->RemoveWidget(globals.locationList.get());
        gLocationListShown = false;
        TESK_LOG << "Location list hidden\n";
        return;
    }
    if (!show)
        return;
    if (!globals.locationList)
        globals.locationList = MakeLocationList(Structure());
    if (!globals.locationList)
        return;
    manager->AddWidget(globals.locationList.get());
    gLocationListShown = true;
    TESK_LOG << "Location list shown\n";
}

// Group prefixes come before the commands under them. Commands whose checks fail do
// nothing and report nothing.
void GameApp::RegisterConsoleCommands()
{
    Ovek::GameCPU* cpu = GetCommandProcessor();
    if (cpu == nullptr)
        return;
    cpu->AddPrefix("cm:");
    cpu->AddPrefix("cm:level.");
    cpu->Bind("cm:level.jump", [](const char* text) {
        const int index = ReadIndex(text);
        if (DeveloperMode() && index >= 0)
            menuflow::JumpToLevel(index);
    });
    cpu->AddPrefix("cm:location.");
    cpu->Bind("cm:level.showTooltips", [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            Game_Board::ShowTooltipsSwitch() = !Game_Board::ShowTooltipsSwitch();
    });
    cpu->Bind("cm:level.showBeltPackItems", [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->ToggleBeltPackDeveloperWidget();
    });
    cpu->Bind("cm:level.soundInfo", [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->RequestSoundStatsPage();
    });
    cpu->Bind("cm:location.fillHint", [this](const char*) {
        if (Game_Board* board = GetGameBoard()) {
            board->FillHintButton();
            board->FillSkipButton();
        }
    });
    cpu->Bind("cm:location.start", [this](const char* text) {
        RemoveMainScreen();
        const int index = ReadIndex(text);
        if (index >= 0)
            menuflow::StartListEntry(index);
    });
    cpu->Bind("cm:location.hideObjects", [this](const char*) {
        if (!DeveloperMode())
            return;
        mHideObjectsMode = (mHideObjectsMode + 1) % kHideObjectsModes;
        TESK_LOG << "Console: hide-objects mode " << mHideObjectsMode << '\n';
    });
    cpu->Bind("cm:location.developerInfo", [this](const char*) {
        if (!DeveloperMode())
            return;
        mDeveloperInfo = !mDeveloperInfo;
        TESK_LOG << "Console: developer info " << (mDeveloperInfo ? "on" : "off") << '\n';
    });
    cpu->Bind("cm:location.reload", [](const char*) { menuflow::RestartLocation(false); });
    cpu->Bind("cm:location.reset", [](const char*) { menuflow::RestartLocation(true); });
    cpu->AddPrefix("cm:app.");
    cpu->Bind("cm:app.quit", [this](const char*) { Shutdown(); });
    cpu->Bind("cm:app.assert", [](const char*) {
        if (DeveloperMode())
            TestAssertion();
    });
    cpu->Bind("cm:app.ferr", [](const char*) {
        if (DeveloperMode())
            TestFatalError();
    });
    cpu->Bind("cm:app.console", [this](const char*) { ToggleLocationList(true); });
    cpu->Bind("cm:app.locations_list", [this](const char*) { ToggleLocationList(true); });
    cpu->Bind("cm:app.diaryAddAllPages", [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->AddAllDiaryPages();
    });
    cpu->Bind("cm:app.MusicManagerInfo", [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->RequestMusicInfo();
    });
    cpu->Bind("cm:app.fullscreen", [this](const char*) { CycleScreenMode(); });
    cpu->Bind("cm:app.devmode", [](const char*) { tesk::ToggleDeveloperMode(); });
    cpu->Bind("cm:app.switchPSysDraw", [](const char*) { Ovek::ToggleParticleDraw(); });
    cpu->Bind("cm:app.switchPSysUpdate", [](const char*) { Ovek::ToggleParticleUpdate(); });
}
