// The video gallery: pages of previews, sliding between them, playing a cut-scene.
#include "Gui/GuiVideoChoose.h"

#include <algorithm>
#include <cmath>

#include "Events/GameHost.h"
#include "Gui/GuiNodeButtonDesc.h"
#include "tesk/core/NameKinds.h"
#include "Gui/MenuFlow.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

constexpr tesk::Words kVideoButtonTypes{"button type", "video_button"};
constexpr const char* kVideoButtonType = kVideoButtonTypes("video_button");
// Previews lie over the button's own scene.
constexpr float kPreviewDepth = -100.0f;

void ReportInDeveloperMode(const nstd::string& text)
{
    if (tesk::gDeveloperMode != 0 && GetGameHost() != nullptr)
        GetGameHost()->ReportError(text.c_str());
}

} // namespace

GuiVideoChoose::GuiVideoChoose(Gui_MenuParent* owner) : GuiWidget(owner) {}

GuiVideoChoose::~GuiVideoChoose()
{
    // The buttons leave the widget while both sets still hold them; the sets are members, released
    // after this body.
    RemoveAllWidgets(false, false);
}

// Makes the buttons first, because the page count is derived from their number, then takes the
// seen videos and fills the opening page. The result tells whether the element had any child, even
// one that made no button.
bool GuiVideoChoose::ReadCustom(VFS::IOArchive& archive)
{
    if (!archive.isTag("Videos"))
        return false;
    VFS::TryReadFloatAttr(archive, "period", mSlidePeriod);
    bool anyChild = false;
    for (;;) {
        const bool entered = archive.enterNextSection();
        anyChild = anyChild || entered;
        nstd::string id, type;
        if (entered && archive.isTag("Button") && VFS::ReadNameAttr(archive, "id", tesk::kText, id) && !id.empty()) {
            VFS::ReadWordAttr(archive, "type", kVideoButtonTypes, type);
            if (type != kVideoButtonType) {
                // Another word has been told with the word it may be.
                if (type.empty())
                    ReportInDeveloperMode("Type " + type + " is incorrect, must be \"video_button\"");
            } else {
                GuiNodeButtonDesc desc;
                desc.Load(archive);
                // One layout button becomes two with the same look, so that a page turn can show
                // the old page on one set and the new page on the other. Index i means the same
                // place in mFirstSet, mSecondSet and mBaseX.
                boost::intrusive_ptr<GuiVideoButton> first(new GuiVideoButton(this));
                boost::intrusive_ptr<GuiVideoButton> second(new GuiVideoButton(this));
                first->InitFromDesc(desc);
                second->InitFromDesc(desc);
                mFirstSet.push_back(first);
                mSecondSet.push_back(second);
                AddWidget(first.get());
                AddWidget(second.get());
                mBaseX.push_back(first->mX);
            }
        }
        archive.leaveSection();
        if (!entered)
            break;
    }
    if (ProfileManager* profiles = GetProfileManager())
        mVideos = profiles->GetCurrentProfile().gameState.PlayedParallaxes;
    // Without a single video button no page can be counted: the gallery stays empty.
    const size_t perPage = mFirstSet.size();
    // Rounds up so that a part-filled page counts: 8 videos on 6 buttons give (8 + 5) / 6 = 2
    // pages.
    mPageCount = perPage == 0 ? 0 : unsigned((mVideos.size() + perPage - 1) / perPage);
    mCurrentPage = 0;
    FillPages(true);
    // FindButton sees the buttons read so far, so the page buttons have to stand before "Videos"
    // in the layout to get their state here.
    EnablePageButtons();
    return anyChild;
}

// "video_prev" and "video_next" can be clicked only when there is a page to go to.
void GuiVideoChoose::EnablePageButtons()
{
    if (GuiNodeButton* previous = FindButton(kPreviousButton))
        previous->SetDisabled(mCurrentPage == 0);
    // With no pages, 0 + 1 >= 0 disables the button; comparing with mPageCount - 1 would wrap, as
    // the count is unsigned.
    if (GuiNodeButton* next = FindButton(kNextButton))
        next->SetDisabled(mCurrentPage + 1 >= mPageCount);
}

// Shows one page on one set, moved sideways by offset. With 6 buttons and 8 videos, page 1 covers
// indices 6 to 11: two buttons get videos 6 and 7, the other four are disabled and hidden. Page -1
// or one past the end hides the whole set.
void GuiVideoChoose::FillSet(tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& set, int page, int offset)
{
    const int perPage = int(set.size());
    for (int i = 0; i < perPage; ++i) {
        GuiVideoButton& button = *set[i];
        const long index = long(page) * perPage + i;
        const bool hasVideo = page >= 0 && index < long(mVideos.size());
        if (hasVideo) {
            button.SetId(mVideos[size_t(index)]);
            SetPreview(button, mVideos[size_t(index)]);
        }
        button.SetDisabled(!hasVideo);
        button.SetVisible(hasVideo);
        button.Move(mBaseX[i] + offset, button.mY);
    }
}

// Puts the current page in view on the first set and its neighbour on the second, one widget width
// away on the side it slides in from. Changes nothing without a host or when the story and extra
// lists are both empty.
void GuiVideoChoose::FillPages(bool forward)
{
    GameHost* app = GetGameHost();
    if (app == nullptr || (app->Structure().StoryList().empty() && app->Structure().ExtraList().empty()))
        return;
    const int page = int(mCurrentPage);
    FillSet(mFirstSet, page, 0);
    FillSet(mSecondSet, forward ? page + 1 : page - 1, forward ? mWidth : -mWidth);
}

void GuiVideoChoose::SetPreview(GuiVideoButton& button, const nstd::string& name)
{
    const nstd::string path = nstd::string(kPreviewFolder) + name;
    boost::intrusive_ptr<Fendle::Image> image = Fendle::Image::GetImage(path);
    if (!image) {
        ReportInDeveloperMode("Image " + name + " exist in " + path);
        return;
    }
    Ovek::SGxNodePtr sprite(new Ovek::SGxSprite(image.get()));
    Ovek::SGxNodePtr placed(new Ovek::SGxPosition(
        Vector3(float(button.mWidth / 2), float(button.mHeight / 2), kPreviewDepth), sprite.get()));
    button.SetPreview(placed.get());
}

void GuiVideoChoose::NextPage()
{
    if (mCurrentPage + 1 >= mPageCount)
        return;
    // Filling comes before the step: from page 0 the first set gets page 0 and the second page 1.
    // Stepping first would slide in page 2.
    FillPages(true);
    ++mCurrentPage;
    mSlidingForward = true;
    EnablePageButtons();
    TESK_LOG << "Films: page " << mCurrentPage + 1 << " of " << mPageCount << '\n';
}

void GuiVideoChoose::PrevPage()
{
    if (mCurrentPage == 0)
        return;
    FillPages(false);
    --mCurrentPage;
    mSlidingBack = true;
    EnablePageButtons();
    TESK_LOG << "Films: page " << mCurrentPage + 1 << " of " << mPageCount << '\n';
}

bool GuiVideoChoose::IsVideoButton(const nstd::string& id) const
{
    auto has = [&](const tesk::vector<boost::intrusive_ptr<GuiVideoButton>>& set) {
        return std::any_of(set.begin(), set.end(), [&](const auto& button) { return button->GetId() == id; });
    };
    return has(mFirstSet) || has(mSecondSet);
}

void GuiVideoChoose::OnButton(const nstd::string& id)
{
    // Clicks are dropped during a slide, because FillPages would put the moving sets back at their
    // starting places while mSlideTime ran on. NextPage and PrevPage do not check this themselves.
    if (IsSliding() || Owner() == nullptr)
        return;
    if (IsVideoButton(id)) {
        menuflow::PlayParallax(id, false, kTimeToSkip);
    } else if (id == kNextButton) {
        NextPage();
    } else if (id == kPreviousButton) {
        PrevPage();
    } else {
        Owner()->OnMenuAnswer(id);
    }
}

void GuiVideoChoose::UpdateF(float hundredths)
{
    GuiWidget::UpdateF(hundredths);
    SlideStep(hundredths * 0.01f);
}

void GuiVideoChoose::SlideStep(float seconds)
{
    if (!IsSliding())
        return;
    // A period of 0 or less ends the slide at once.
    const float period = std::max(mSlidePeriod, 0.0f);
    mSlideTime = std::clamp(mSlideTime + seconds, 0.0f, period);
    if (mSlideTime >= period) {
        // The time returns to 0 so that the next slide starts from its beginning.
        mSlidingBack = mSlidingForward = false;
        mSlideTime = 0.0f;
        return;
    }
    const float t = mSlideTime / period;
    // Eases in and out: k is 0 at the start, 0.5 halfway and 1 at the end. With a period of 1.8,
    // 0.45 seconds give t = 0.25 and k = 0.15625, so a width of 800 moves by 125 pixels.
    const float k = t * 2.0f * t * (1.5f - t);
    const int e = int(std::trunc(k * float(mWidth)));
    for (size_t i = 0; i < mFirstSet.size(); ++i) {
        GuiVideoButton& first = *mFirstSet[i];
        GuiVideoButton& second = *mSecondSet[i];
        // Both sets move by the same e and stay mWidth apart. Places are counted from mBaseX, not
        // from the last position, so rounding does not add up.
        if (mSlidingForward) {
            first.Move(mBaseX[i] - e, first.mY);
            second.Move(mBaseX[i] + mWidth - e, second.mY);
        } else {
            first.Move(mBaseX[i] + e, first.mY);
            second.Move(mBaseX[i] + e - mWidth, second.mY);
        }
    }
}
