// The in-game menu and its two questions.
#include "Gui/GuiGameMenu.h"

#include "Gui/GuiMenu.h"

// Turns the in-game menu's button presses into answers for its owner. OnButton either answers at
// once or opens a child owned by this menu. A question's answer comes back through OnMenuAnswer,
// which translates the confirming ids into the menu's own answers.
GuiGameMenu::GuiGameMenu(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout), kButtonIds);
}

void GuiGameMenu::Tell(const char* answer)
{
    if (Owner() != nullptr)
        Owner()->OnMenuAnswer(answer);
}

void GuiGameMenu::OpenQuestion(const char* layout, const tesk::Words& ids)
{
    boost::intrusive_ptr<GuiWidget> question(new GuiWidget(this));
    question->Load(tesk::vfs::Path(layout), ids);
    OpenChild(question.get());
}

void GuiGameMenu::OnButton(const nstd::string& id)
{
    if (id == kButtonIds("continue_game"))
        Tell("back");
    else if (id == kButtonIds("main_menu"))
        OpenQuestion(kMainMenuQuestion, kMainMenuIds);
    else if (id == kButtonIds("reset location"))
        OpenQuestion(kRestartQuestion, kRestartIds);
    else if (id == kButtonIds("options"))
        OpenChild(boost::intrusive_ptr<GuiMenu>(new GuiMenu(this)).get());
}

void GuiGameMenu::OnMenuAnswer(const nstd::string& answer)
{
    // The base class handles the answer before the owner is told. The cancel ids match neither
    // test below, so they lead to no Tell.
    GuiWidget::OnMenuAnswer(answer);
    if (answer == kRestartIds("restart_location_ok"))
        Tell("reset_location");
    else if (answer == kMainMenuIds("main_menu_ok"))
        Tell("main_menu");
}
