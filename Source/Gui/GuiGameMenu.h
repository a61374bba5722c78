// GuiGameMenu: the in-game menu over the play screen: continue, options, restart the
// location, back to the main menu. Answers its owner "back", "reset_location" and "main_menu".
#pragma once

#include "Gui/GuiWidget.h"

class GuiGameMenu : public GuiWidget {
public:
    static constexpr const char* kLayout = "./guis/game_menu/game_menu.xml";
    static constexpr const char* kMainMenuQuestion = "guis/dialog_windows/goto_mainmenu.xml";
    static constexpr const char* kRestartQuestion = "guis/dialog_windows/restart_location.xml";
    // The buttons of the menu's layout, and of its two questions, that the menu handles.
    static constexpr tesk::Words kButtonIds{"button id", "continue_game, main_menu, reset location, options"};
    static constexpr tesk::Words kMainMenuIds{"button id", "main_menu_ok, main_menu_cancel"};
    static constexpr tesk::Words kRestartIds{"button id", "restart_location_ok, restart_location_cancel"};

    explicit GuiGameMenu(Gui_MenuParent* owner);

    void OnButton(const nstd::string& id) override;
    void OnMenuAnswer(const nstd::string& answer) override;

private:
    void OpenQuestion(const char* layout, const tesk::Words& ids);
    void Tell(const char* answer);
};
