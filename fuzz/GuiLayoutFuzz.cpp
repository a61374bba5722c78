// libFuzzer target: the game's GUI layouts. The input is given to each reader as its file: a
// menu or dialog layout (game menu, options, credits, the gallery's video menu: one format),
// the main menu's layout, the catalogue of common buttons, the in-game board's buttons, the
// help screen's scene and the loading screen's bar scene. Each widget is made, added to a
// widget manager, updated and clicked.
#include "Gui/CommonButtons.h"
#include "Gui/GuiGameMenu.h"
#include "Gui/MainScreen.h"
#include "InGame/Gui_Board.h"
#include "InGame/HelpWidget.h"
#include "LocationLoadingScreen.h"
#include "Gui/GuiWidget.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/ModalFlags.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/FileOpenMe.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

#include "DataFolderFuzz.h"

#include <cstdlib>

namespace {

constexpr const char* kMenu = "guis/game_menu/game_menu.xml";
constexpr const char* kBoard = "guis/game_gui/game_gui.xml";
constexpr const char* kHelp = "guis/help/help.xml";
constexpr const char* kLoadingBar = "objs/loading/bar.xml";
constexpr const char* kMainMenu = "mainmenu/mainmenu.xml";
constexpr const char* kCommonButtons = "guis/common_buttons/common_buttons.xml";
constexpr const char* kFiles[] = {kMenu, kBoard, kHelp, kLoadingBar, kMainMenu, kCommonButtons};

// The ids the game asks the catalogue for, with the rectangles they are aligned in (a
// screen, a popup level, none).
constexpr const char* kCommonIds[] = {"back", "close", "menu", "cont_close", "sg_close", "popup_close"};
const Fendle::TRect<int> kCommonAreas[] = {{0, 0, 1024, 768}, {212, 134, 600, 500}, {0, 0, 0, 0}};

struct Owner : Gui_MenuParent, Gui_ButtonParent {
    void OnMenuAnswer(const nstd::string&) override {}
    void OnButton(const nstd::string&) override {}
};

// A player to play as (the in-game board reads and keeps her record), and the loading
// screen's property.
bool SetUpGame(const fuzzinput::DataFolder& folder)
{
    static tesk::AppProps props;
    props["ParalaxLoadingBarObj"] = nstd::string(kLoadingBar);
    setenv("APPDATA", (folder.Root() + "/appdata").c_str(), 1);
    const char* argv[] = {"/opt/game/vantrel"};
    tesk::AppPaths::Create(1, argv);
    tesk::AppPaths::Instance()->SetTitle(nstd::string("Fuzz"));
    tesk::AppPaths::Update(1, argv);
    tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(folder.Root().c_str(), true));
    ProfileManagerHolder::Create("Profiles.xml");
    ChooseProfile(nstd::string("Fuzz"));
    tesk::SetShellOpenHandler([](const char*) { return 42; });
    return true;
}

void Play(Fendle::Widget& widget)
{
    Fendle::WidgetManager manager;
    manager.AddWidget(&widget);
    for (int i = 0; i < 4; ++i) {
        manager.UpdateFrameF(10.0f);
        widget.MouseDown(100 + 200 * i, 60 + 150 * i, 0, 1);
        widget.MouseUp(100 + 200 * i, 60 + 150 * i, 0, 1);
    }
    manager.RemoveWidget(&widget);
}

// The main menu once its fade-in has ended (it takes no clicks before), each of its buttons
// clicked where it stands.
void PlayMainMenu(MainScreen& screen)
{
    Fendle::WidgetManager manager;
    manager.AddWidget(&screen);
    for (int i = 0; i < 3; ++i)
        manager.UpdateFrameF(60.0f);
    // The first frame drawn after the fade-in gives the screen and its buttons the mouse;
    // nothing is drawn here, so that is done as the frame does it.
    screen.mFlagsRemove &= ~Fendle::kWidgetMouse;
    screen.Fendle::Widget::SetDisabled(false);
    const auto buttons = screen.Buttons();
    for (const auto& button : buttons) {
        const int x = button->mX + button->mWidth / 2;
        const int y = button->mY + button->mHeight / 2;
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
        manager.UpdateFrameF(10.0f);
        // The dialog a button opened is closed as the player would, so the next is free.
        for (const char* answer : {"choose_difficulty_cancel", "quit_game_cancel", "video_back", "back"})
            screen.OnMenuAnswer(nstd::string(answer));
    }
    manager.RemoveWidget(&screen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("gui-layout", {kMenu, kBoard, kHelp, kLoadingBar, kMainMenu, kCommonButtons});
    static const bool ready = SetUpGame(folder);
    if (!ready)
        return 0;
    for (const char* file : kFiles)
        if (!folder.Write(file, data, size))
            return 0;
    Owner owner;
    boost::intrusive_ptr<GuiWidget> menu(new GuiWidget(&owner));
    menu->Load(tesk::vfs::Path(kMenu), GuiGameMenu::kButtonIds);
    Play(*menu);
    boost::intrusive_ptr<Gui_Board> board(new Gui_Board(nullptr, "shore", 0, nullptr));
    Play(*board);
    boost::intrusive_ptr<HelpWidget> help(new HelpWidget(tesk::vfs::Path(kHelp), &owner));
    Play(*help);
    boost::intrusive_ptr<LocationLoadingScreen> loading(new LocationLoadingScreen(nullptr));
    Play(*loading);
    boost::intrusive_ptr<MainScreen> mainMenu(new MainScreen);
    PlayMainMenu(*mainMenu);
    for (const Fendle::TRect<int>& area : kCommonAreas)
        for (const char* id : kCommonIds)
            if (boost::intrusive_ptr<GuiNodeButton> button = CreateCommonButton(nstd::string(id), &owner, area))
                Play(*button);
    return 0;
}
