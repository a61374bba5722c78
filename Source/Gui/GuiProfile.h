// GuiProfile: the choose-player dialog: the list of players with "new_player", "delete" and
// "ok"; opens the new-player dialog by itself while no player exists.
#pragma once

#include "Gui/GuiList.h"
#include "Gui/GuiWidget.h"

class GuiProfile : public GuiWidget, public Gui_ListParent {
public:
    static constexpr const char* kLayout = "guis/profile/profile.xml";
    static constexpr tesk::Words kButtonIds{"button id", "new_player, delete, ok"};

    explicit GuiProfile(Gui_MenuParent* owner);
    ~GuiProfile() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    bool ReadCustom(VFS::IOArchive& archive) override;
    void HideButtons() override;
    void ShowButtons() override;
    void OnButton(const nstd::string& id) override;
    void OnMenuAnswer(const nstd::string& answer) override;
    void OnListSelect(const nstd::string& name) override;

    void RefreshList();
    // Makes the selected player current and answers "back" to the owner.
    void Accept();

    GuiList* List() const { return mList.get(); }
    const nstd::string& SelectedName() const { return mSelectedName; }
    int MaxProfiles() const { return mMaxProfiles; }

private:
    void DisableButton(const char* id, bool disabled);

    nstd::string mSelectedName;
    boost::intrusive_ptr<GuiList> mList;
    int mMaxProfiles = 1;
    bool mFirstPlayer = false;
};
