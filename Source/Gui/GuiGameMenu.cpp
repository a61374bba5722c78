// The in-game menu and its two questions.
#include "Gui/GuiGameMenu.h"

#include "Gui/GuiMenu.h"

GuiGameMenu::GuiGameMenu(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout));
}

void GuiGameMenu::Tell(const char* answer)
{
    if (Owner() != nullptr)
        Owner()->OnMenuAnswer(answer);
}

void GuiGameMenu::OpenQuestion(const char* layout)
{
    boost::intrusive_ptr<GuiWidget> question(new GuiWidget(this));
    question->Load(tesk::vfs::Path(layout));
    OpenChild(question.get());
}

void GuiGameMenu::OnButton(const nstd::string& id)
{
    if (id == "continue_game")
        Tell("back");
    else if (id == "main_menu")
        OpenQuestion(kMainMenuQuestion);
    else if (id == "reset location")
        OpenQuestion(kRestartQuestion);
    else if (id == "options")
        OpenChild(boost::intrusive_ptr<GuiMenu>(new GuiMenu(this)).get());
}

void GuiGameMenu::OnMenuAnswer(const nstd::string& answer)
{
    GuiWidget::OnMenuAnswer(answer);
    if (answer == "restart_location_ok")
        Tell("reset_location");
    else if (answer == "main_menu_ok")
        Tell("main_menu");
}
