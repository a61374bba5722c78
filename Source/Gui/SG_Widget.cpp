// The strategy guide's host: loading a page layout, the saved page, closing.
#include "Gui/SG_Widget.h"
#include "tesk/core/TeskCommon.h"

#include <cstdio>

#include "Events/Screen.h"
#include "Gui/CommonButtons.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/GuiRes.h"

// Hosts one guide page at a time, built from a layout, with a close button at its corner. Load
// swaps the old page for a new one and sends its view to the page number from the profile. Later
// page turns reach Command, which keeps the number in memory only; OnButton writes it to the
// profile and saves when the close button is pressed, then answers the owner.
SG_Widget::SG_Widget(const tesk::vfs::Path&)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mCloseButton = CreateCommonButton(kCloseId, this, Fendle::TRect<int>(0, 0, 0, 0));
}

SG_Widget::~SG_Widget()
{
    // The members give up their references after this body, so the children are detached while
    // they still exist.
    RemoveAllWidgets(false, false);
}

bool SG_Widget::Load(const tesk::vfs::Path& layout, Gui_MenuParent* owner)
{
    mOwner = owner;
    if (mPageState.pageWidget) {
        if (HasWidget(mPageState.pageWidget.get()))
            RemoveWidget(mPageState.pageWidget.get());
        mPageState.pageWidget.reset();
    }
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (resources == nullptr)
        return false;
    // A resource entry of our own, released when this call ends.
    Ovek::Gui::Res entry;
    entry.mPath = layout.Text();
    Fendle::ResourceManager::LoadContext context;
    context.manager = resources;
    if (!entry.Load(context) || !entry.mProto)
        return false;
    mPageState.prototype = entry.mProto;
    mPageState.pageWidget = Ovek::Gui::Proto::CreateWidget(*mPageState.prototype);
    if (!mPageState.pageWidget)
        return false;
    Fendle::Widget& page = *mPageState.pageWidget;
    AddWidget(&page);
    if (mCloseButton) {
        // The button sits at the page's top right: a page at x 100, 800 wide, and a button 40 wide
        // give x 860. It is removed and added again so that it comes after the new page and stays
        // on top.
        mCloseButton->Move(page.mX + page.mWidth - mCloseButton->mWidth, page.mY);
        if (HasWidget(mCloseButton.get()))
            RemoveWidget(mCloseButton.get());
        AddWidget(mCloseButton.get());
    }
    mPageState.guidePath = layout.Text();
    if (const ProfileManager* profiles = GetProfileManager())
        mPageState.pageNumber = profiles->GetCurrentProfile().gameState.GuideListNum;
    Fendle::Widget* view = page.mId == kPageViewId ? &page : page.FindWidget(kPageViewId);
    if (view != nullptr) {
        char command[32];
        // The buffer fits every int: 9 characters of text, at most 11 for the number, and the
        // closing zero.
        std::snprintf(command, sizeof command, "GotoPage:%d", mPageState.pageNumber);
        view->Command(command, view);
    }
    return true;
}

void SG_Widget::Draw(Fendle::Graphics&) {}

bool SG_Widget::Command(const char* text, Fendle::Widget*)
{
    int page = 0;
    // "Page:12" sets 12; a text with another start, or without a readable number, leaves the page
    // as it was.
    if (text != nullptr && std::strncmp(text, "Page:", 5) == 0 && ParseInt(nstd::string(text + 5), page))
        mPageState.pageNumber = page;
    return true;
}

void SG_Widget::OnButton(const nstd::string& id)
{
    if (id != kCloseId || mOwner == nullptr)
        return;
    if (ProfileManager* profiles = GetProfileManager())
        profiles->GetCurrentProfileForWrite().gameState.GuideListNum = mPageState.pageNumber;
    SaveProfiles();
    mOwner->OnMenuAnswer(id);
}
