// ChooseDifficulty: the dialog in which the player picks casual or advanced play; the choice
// goes into the current profile and out to the game as GameEvent_ChangeDifficulty.
#pragma once

#include "Gui/GuiWidget.h"

class ChooseDifficulty : public GuiWidget {
public:
    static constexpr const char* kLayout = "guis/chose_difficult/chose_difficult.xml";
    // The buttons of the layout the dialog handles (OK and Cancel also go to the owner).
    static constexpr tesk::Words kButtonIds{"button id",
                                            "casual, advanced, choose_difficulty_ok, choose_difficulty_cancel"};
    static constexpr const char* kOk = kButtonIds("choose_difficulty_ok");
    static constexpr const char* kCancel = kButtonIds("choose_difficulty_cancel");

    explicit ChooseDifficulty(Gui_MenuParent* owner);
    ~ChooseDifficulty() override;

    void OnButton(const nstd::string& id) override;
    void OnCheckBox(const nstd::string& id, bool checked) override;

    // -1 none yet, 0 casual, 1 advanced.
    int Chosen() const { return mChosen; }

private:
    void Tick(const char* id, bool ticked);
    void EnableOk(bool enabled);

    int mChosen = -1;
};
