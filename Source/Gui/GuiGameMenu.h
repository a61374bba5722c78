// GuiGameMenu: the in-game menu over the play screen: continue, options, restart the
// location, back to the main menu. Answers its owner "back", "reset_location" and "main_menu".
#pragma once

#include "Gui/GuiWidget.h"

class GuiGameMenu : public GuiWidget {
public:
    static constexpr const char* kLayout = "./guis/game_menu/game_menu.xml";
    static constexpr const char* kMainMenuQuestion = "guis/dialog_windows/goto_mainmenu.xml";
    static constexpr const char* kRestartQuestion = "guis/dialog_windows/restart_location.xml";

    explicit GuiGameMenu(Gui_MenuParent* owner);

    void OnButton(const nstd::string& id) override;
    void OnMenuAnswer(const nstd::string& answer) override;

private:
    void OpenQuestion(const char* layout);
    void Tell(const char* answer);
};
