// GuiDeleteProfile: the question whether to delete the named player.
#pragma once

#include "Gui/GuiWidget.h"

class GuiDeleteProfile : public GuiWidget {
public:
    static constexpr const char* kLayout = "guis/profile/delete_profile.xml";
    // The name shown, and the answers the owner hears.
    static constexpr tesk::Words kButtonIds{"button id", "player_name, delete_ok, delete_cancel"};

    GuiDeleteProfile(const nstd::string& name, Gui_MenuParent* owner);
    ~GuiDeleteProfile() override;

    // "player_name" only shows the name; every other id goes to the owner.
    void OnButton(const nstd::string& id) override;

    const nstd::string& Name() const { return mName; }

private:
    nstd::string mName;
};
