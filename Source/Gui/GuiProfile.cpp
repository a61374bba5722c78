// The choose-player dialog: the list, new and delete, accepting a player.
#include "Gui/GuiProfile.h"

#include <algorithm>

#include "Events/GameHost.h"
#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiNewProfile.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

// Lets the player pick a stored name, opens child dialogs to create or delete one, and makes the
// picked name current. mSelectedName ties this together: OnListSelect and RefreshList set it,
// while deleting and accepting use it. Child dialogs report back through OnMenuAnswer, which
// deletes if asked, refreshes the list and only then may accept.
GuiProfile::GuiProfile(Gui_MenuParent* owner) : GuiWidget(owner)
{
    Load(tesk::vfs::Path(kLayout), kButtonIds);
}

GuiProfile::~GuiProfile()
{
    RemoveAllWidgets(false, false);
}

bool GuiProfile::ReadCustom(VFS::IOArchive& archive)
{
    VFS::TryReadIntAttr(archive, "max_profiles", mMaxProfiles);
    if (!archive.isTag("List"))
        return false;
    if (mList && HasWidget(mList.get()))
        RemoveWidget(mList.get());
    // The list's capacity is fixed here, so max_profiles must be known by now; a negative value
    // counts as 0.
    mList = new GuiList(this, unsigned(std::max(mMaxProfiles, 0)));
    mList->Load(archive);
    AddWidget(mList.get());
    return true;
}

void GuiProfile::OnListSelect(const nstd::string& name)
{
    mSelectedName = name;
}

void GuiProfile::DisableButton(const char* id, bool disabled)
{
    if (GuiNodeButton* button = FindButton(id))
        button->SetDisabled(disabled);
}

void GuiProfile::RefreshList()
{
    int count = 0;
    if (mList) {
        mList->Clear();
        for (const nstd::string& name : GetProfileNames())
            if (name != ProfileManager::kDefaultProfileName)
                mList->AddName(name);
        // The current name may not be in the list, since the default profile is left out, so the
        // selection is read back from the list.
        mList->SelectName(GetCurrentProfileName());
        mSelectedName = mList->GetSelectedName();
        count = int(mList->Names().size());
    } else {
        mSelectedName = nstd::string();
    }
    // The default profile does not count towards the limit: with a maximum of 5, five listed names
    // disable "new_player".
    DisableButton("new_player", count >= mMaxProfiles);
    DisableButton("ok", mSelectedName.empty());
    DisableButton("delete", mSelectedName.empty());
}

void GuiProfile::AddedToManager(Fendle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    RefreshList();
    if (!mList || mList->Names().empty()) {
        mFirstPlayer = true;
        // The temporary pointer holds the new dialog only until this statement ends, so OpenChild
        // must take its own reference to keep it.
        OpenChild(boost::intrusive_ptr<GuiNewProfile>(new GuiNewProfile(this)).get());
    }
}

void GuiProfile::HideButtons()
{
    GuiWidget::HideButtons();
    if (SwapWidgets() && mList && HasWidget(mList.get()))
        RemoveWidget(mList.get());
}

void GuiProfile::ShowButtons()
{
    GuiWidget::ShowButtons();
    if (SwapWidgets() && mList && !HasWidget(mList.get()))
        AddWidget(mList.get());
}

void GuiProfile::OnButton(const nstd::string& id)
{
    if (id == kButtonIds("new_player"))
        OpenChild(boost::intrusive_ptr<GuiNewProfile>(new GuiNewProfile(this)).get());
    else if (id == kButtonIds("delete"))
        OpenChild(boost::intrusive_ptr<GuiDeleteProfile>(new GuiDeleteProfile(mSelectedName, this)).get());
    else if (id == kButtonIds("ok"))
        Accept();
}

void GuiProfile::Accept()
{
    if (!mSelectedName.empty()) {
        // Choosing comes first, because the line below copies the played parallaxes from whichever
        // profile is current.
        ChooseProfile(mSelectedName);
        if (GameHost* app = GetGameHost())
            if (const ProfileManager* profiles = GetProfileManager())
                app->SetPlayedParallaxes(profiles->GetCurrentProfile().gameState.PlayedParallaxes);
    }
    // "back" is sent even when no name is selected.
    if (Owner() != nullptr)
        Owner()->OnMenuAnswer("back");
}

void GuiProfile::OnMenuAnswer(const nstd::string& answer)
{
    // The owner may release this dialog when it hears "back": it lives to the end.
    boost::intrusive_ptr<GuiProfile> self(this);
    GuiWidget::OnMenuAnswer(answer);
    const tesk::Words& deleting = GuiDeleteProfile::kButtonIds;
    if (answer != deleting("delete_ok") && answer != deleting("delete_cancel") && answer != "back" && answer != "back_ok")
        return;
    if (answer == deleting("delete_ok"))
        DeleteProfile(mSelectedName);
    RefreshList();
    // With no players at the start, the first of these answers closes this dialog too, whichever
    // it is. The flag is cleared first so that this happens once.
    if (mFirstPlayer) {
        mFirstPlayer = false;
        Accept();
    } else if (answer == "back_ok" && mList && mList->Names().size() >= 2) {
        // After "back_ok" with two or more names the selected one is accepted without pressing OK;
        // with a single name the dialog stays open.
        Accept();
    }
}
