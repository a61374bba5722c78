// The game's "cm:" console commands: developer shortcuts and application switches.
#include "AppGlobals.h"
#include "AppInit.h"
#include "DeveloperSwitches.h"
#include "GameApp.h"
#include "GAME/Level_Board.h"
#include "InGame/Game_Board.h"
#include "Location/LocationBoard.h"
#include "Gui/ListLayout.h"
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

// Binds the "cm:" console commands to handlers that act on the application, the in-game board and
// its current level, and builds the developer's list of locations. RegisterConsoleCommands needs
// the command processor to exist already; after that, a handler looks up the board or level it
// needs when its command runs. Many handlers also ask for developer mode at that moment and return
// silently without it. The switches defined here are globals, so they keep their state from one
// command to the next.
bool gShowTooltips = false;
int gSoundInfoRequests = 0;
int gAmbientInfoMode = 0;
bool gContainersShown = false;
bool gLocationListShown = false;

namespace {

// The number of developer overlay modes "cm:location.hideObjects" steps through.
constexpr int kHideObjectsModes = 3;
// Off, the mouse bar, the hint states.
constexpr int kDeveloperInfoModes = 3;
constexpr const char* kLocationListResource = "GUI_LOCATION_LIST";
constexpr const char* kParallaxMark = "----------";
constexpr const char* kExtraMark = "__[CE]";

// Asked when a command runs, not when it is bound, so a change of the mode takes effect without
// registering the commands again.
bool DeveloperMode()
{
    return tesk::gDeveloperMode != 0;
}

// The number at the start of an argument (blanks before it skipped); -1 without one.
int ReadIndex(const char* text)
{
    // Reading stops at the first character that is no part of the number: "12abc" gives 12. Null,
    // empty text, plain words and numbers too large for an int give -1. A negative number comes
    // back as it is, so callers test for index >= 0 rather than for -1 alone.
    std::istringstream stream(text != nullptr ? text : "");
    int value = -1;
    if (!(stream >> value))
        return -1;
    return value;
}

void FillHintAndSkip(Game_Board& board)
{
    board.FillHintButton();
    board.FillSkipButton();
}

// A test of the assertion report, for developers.
void TestAssertion()
{
    // Static, so repeated tests hand the same byte to the report and it outlives the call.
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
    // CreateListLayout sets this to the list inside the layout it builds. If it stays null there
    // is nothing to fill, and the widget is returned as it came, which may be null;
    // ToggleLocationList checks for that.
    Fendle::ListWidget* list = nullptr;
    boost::intrusive_ptr<Fendle::Widget> widget = CreateListLayout(kLocationListResource, list);
    if (list == nullptr)
        return widget;
    // A parallax entry gets its mark in front of the name and an extra entry gets its mark behind
    // it, so an entry called "Attic" reads "----------Attic" or "Attic__[CE]".
    auto addLine = [&](const StructureEntry& entry, const char* suffix) {
        nstd::string line = entry.kind == StructureEntry::kParallax ? nstd::string(kParallaxMark) : nstd::string();
        line += entry.name;
        line += nstd::string(suffix);
        list->AddLine(line, false);
    };
    // The order of the two loops fixes the row numbers: extra entries follow the last story entry.
    // Skipping or sorting entries here would put the rows out of step with the numbers the start
    // command takes.
    for (const StructureEntry& entry : structure.StoryList())
        addLine(entry, "");
    for (const StructureEntry& entry : structure.ExtraList())
        addLine(entry, kExtraMark);
    return widget;
}

} // namespace

// While the list is shown, a call hides it whatever show says; while it is hidden, only show ==
// true brings it up. So true works as a toggle and false as a plain "hide".
void GameApp::ToggleLocationList(bool show)
{
    // The cast gives null both when there is no manager and when it is of another type; in either
    // case the list and its flag stay as they are.
    auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager());
    if (manager == nullptr)
        return;
    AppGlobals& globals = Globals();
    if (gLocationListShown) {
        // The widget is removed only while it is attached to a manager. The flag is cleared either
        // way, so the next call can show the list again.
        if (globals.locationList && globals.locationList->mManager != nullptr)
            manager->RemoveWidget(globals.locationList.get());
        gLocationListShown = false;
        TESK_LOG << "Location list hidden\n";
        return;
    }
    if (!show)
        return;
    // Built once and kept in the globals, so later showings reuse the same rows. If building gave
    // null, the next call tries again.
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
    // Without a command processor no command is bound. AppInit creates it before the application
    // for this reason.
    Ovek::GameCPU* cpu = GetCommandProcessor();
    if (cpu == nullptr)
        return;
    // The in-game board's location board, and its current level (popup, else ordinary).
    auto location = [this]() -> LocationBoard* {
        // Looked up afresh on each use, since a board pointer kept from registration could be null
        // or out of date by the time a command runs. Callers must handle a null result.
        Game_Board* board = GetGameBoard();
        return board != nullptr ? board->GetLocationBoard() : nullptr;
    };
    // Captures location by copy, as the handlers below do with both helpers: they run after this
    // function has returned, when references to its locals would dangle.
    auto currentLevel = [location]() -> Level_Board* {
        LocationBoard* board = location();
        return board != nullptr ? board->GetCurrentLevel() : nullptr;
    };
    cpu->AddPrefix("cm:");
    cpu->AddPrefix("cm:level.");
    // One handler body serves both directions: forward is false for "cm:level.prev" and true for
    // "cm:level.next", and each handler keeps its own copy.
    for (const bool forward : {false, true})
        cpu->Bind(forward ? GameApp::kConsoleCommands("cm:level.next") : GameApp::kConsoleCommands("cm:level.prev"), [location, forward](const char*) {
            LocationBoard* board = location();
            if (board == nullptr)
                return;
            // The step comes first and the level is fetched afterwards, so the log names the level
            // that is current after the step.
            board->StepLevel(forward);
            if (Level_Board* level = board->GetCurrentLevel())
                TESK_LOG << "Console: level " << level->GetLevelName() << '\n';
        });
    cpu->Bind(GameApp::kConsoleCommands("cm:level.jump"), [](const char* text) {
        const int index = ReadIndex(text);
        if (DeveloperMode() && index >= 0)
            menuflow::JumpToLevel(index);
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:level.showTooltips"), [this](const char*) {
        // ShowTooltipsSwitch gives access to the switch itself, so the assignment flips it in
        // place. The switch is reached without a board object, yet the command still requires a
        // board to be present.
        if (DeveloperMode() && GetGameBoard())
            Game_Board::ShowTooltipsSwitch() = !Game_Board::ShowTooltipsSwitch();
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:level.showBeltPackItems"), [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->ToggleBeltPackDeveloperWidget();
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:level.complete"), [currentLevel](const char*) {
        if (!DeveloperMode())
            return;
        if (Level_Board* level = currentLevel()) {
            level->SkipPuzzle();
            TESK_LOG << "Console: level " << level->GetLevelName() << " completed\n";
        }
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:level.soundInfo"), [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->RequestSoundStatsPage();
    });
    // Shows every close-up of the current level as its child, or takes them all away again.
    cpu->Bind(GameApp::kConsoleCommands("cm:level.openAllContainers"), [currentLevel](const char*) {
        // Outside developer mode the level is not even looked up; one null test then covers both
        // conditions.
        Level_Board* level = DeveloperMode() ? currentLevel() : nullptr;
        if (level == nullptr)
            return;
        std::ostringstream names;
        for (const ContainerPtr& container : level->Containers()) {
            // gContainersShown still holds the state before this command, so it picks the
            // direction: true removes, false adds. Containers already in the wanted state are
            // skipped, so none is added twice or removed when absent.
            const bool child = level->HasWidget(container.get());
            if (gContainersShown && child)
                level->RemoveWidget(container.get());
            else if (!gContainersShown && !child)
                level->AddWidget(container.get());
            // Asked again after the change, so the log shows the result: "+" for a container that
            // is now a child of the level, "-" for one that is not.
            names << ' ' << container->GetName() << (level->HasWidget(container.get()) ? "+" : "-");
        }
        // Flipped only after the loop, since all containers must be handled in the same direction.
        gContainersShown = !gContainersShown;
        TESK_LOG << "Console: containers " << (gContainersShown ? "shown" : "hidden") << ':' << names.str() << '\n';
    });
    cpu->AddPrefix("cm:location.");
    cpu->Bind(GameApp::kConsoleCommands("cm:location.start"), [this](const char* text) {
        RemoveMainScreen();
        const int index = ReadIndex(text);
        if (index >= 0)
            menuflow::StartListEntry(index);
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.levels_list"), [location](const char*) {
        if (LocationBoard* board = location()) {
            board->ShowLevelsList(true);
            // The log reads the flag after the call instead of assuming that the list is now
            // shown.
            TESK_LOG << "Console: levels list " << (LocationBoard::levelsListShown ? "shown" : "hidden") << '\n';
        }
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.hideObjects"), [this](const char*) {
        if (!DeveloperMode())
            return;
        // Steps 0, 1, 2 and back to 0, so repeated use returns to the starting mode.
        mHideObjectsMode = (mHideObjectsMode + 1) % kHideObjectsModes;
        TESK_LOG << "Console: hide-objects mode " << mHideObjectsMode << '\n';
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.developerInfo"), [this](const char*) {
        if (!DeveloperMode())
            return;
        mDeveloperInfoMode = (mDeveloperInfoMode + 1) % kDeveloperInfoModes;
        TESK_LOG << "Console: developer info " << mDeveloperInfoMode << '\n';
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.fillHint"), [this](const char*) {
        if (Game_Board* board = GetGameBoard())
            FillHintAndSkip(*board);
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.autoHint"), [this](const char*) {
        Game_Board* board = GetGameBoard();
        if (board == nullptr)
            return;
        // With a location board the command switches the automatic hint on or off. Without one it
        // fills the hint and skip buttons once, as "cm:location.fillHint" does.
        if (LocationBoard* locationBoard = board->GetLocationBoard()) {
            locationBoard->ToggleAutoHint();
            TESK_LOG << "Console: automatic hint " << (locationBoard->IsAutoHintOn() ? "on" : "off") << '\n';
        } else {
            FillHintAndSkip(*board);
        }
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.reload"), [](const char*) { menuflow::RestartLocation(false); });
    cpu->Bind(GameApp::kConsoleCommands("cm:location.reset"), [](const char*) { menuflow::RestartLocation(true); });
    cpu->AddPrefix("cm:app.");
    cpu->Bind(GameApp::kConsoleCommands("cm:app.quit"), [this](const char*) { Shutdown(); });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.assert"), [](const char*) {
        if (DeveloperMode())
            TestAssertion();
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.ferr"), [](const char*) {
        if (DeveloperMode())
            TestFatalError();
    });
    // Both this name and "cm:app.locations_list" pass true, so repeating either one, or mixing
    // them, shows and hides the same list in turn.
    cpu->Bind(GameApp::kConsoleCommands("cm:app.console"), [this](const char*) { ToggleLocationList(true); });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.locations_list"), [this](const char*) { ToggleLocationList(true); });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.diaryAddAllPages"), [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->AddAllDiaryPages();
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.MusicManagerInfo"), [this](const char*) {
        if (DeveloperMode() && GetGameBoard())
            GetGameBoard()->RequestMusicInfo();
    });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.fullscreen"), [this](const char*) { CycleScreenMode(); });
    // Not tied to developer mode, because a command that needed the mode could not be used to
    // enter it.
    cpu->Bind(GameApp::kConsoleCommands("cm:app.devmode"), [](const char*) { tesk::ToggleDeveloperMode(); });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.switchPSysDraw"), [](const char*) { Ovek::ToggleParticleDraw(); });
    cpu->Bind(GameApp::kConsoleCommands("cm:app.switchPSysUpdate"), [](const char*) { Ovek::ToggleParticleUpdate(); });
}
