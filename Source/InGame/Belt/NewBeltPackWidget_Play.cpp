// The inventory belt at play: the update, the queue of operations, scrolling, holding,
// merging, mouse, buttons, auto-hide, popups and drawing.
#include "InGame/Belt/BeltActions.h"
#include "InGame/Belt/BeltFolder.h"
#include "InGame/Belt/NewBeltPackWidget.h"
#include "tesk/_fendle/StringTable.h"
#include "InGame/Belt/BeltLocationStrings.h"

#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/MouseClickEvent.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/LayoutPath.h"
#include "Gui/Pauseable.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/PlaySceneAnima.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

#include <cmath>

namespace {

constexpr float kSecondsPerHundredth = 0.01f;
// The scroll offset closes this many times the remaining distance per second and snaps
// to its target under half a pixel.
constexpr float kScrollRate = 10.0f;
constexpr float kScrollSnap = 0.5f;
// Depths of the particle effects that the actions start (screen coordinates).
constexpr float kAppearParticlesDepth = -3.0f;
constexpr float kMergedParticlesDepth = -2.0f;

} // namespace

// Queries ------------------------------------------------------------------------------------

bool NewBeltPackWidget::IsIdle() const { return !mAction && !mCaption.IsActive(); }

// Hurry only asks: the action stays in mAction until its Run returns false in UpdateF, so IsIdle
// can still be false after this call.
void NewBeltPackWidget::HurryAction()
{
    if (mAction)
        mAction->Hurry();
}

NewBeltPackItemPtr NewBeltPackWidget::GetItem(int index) const
{
    // Any index is allowed; one outside the list gives a null pointer, which the caller must test.
    if (index < 0 || index >= int(mItems.size()))
        return NewBeltPackItemPtr();
    return mItems[index];
}

NewBeltPackItem* NewBeltPackWidget::FindItem(const nstd::string& id) const
{
    const int index = IndexOfItem(id);
    return index < 0 ? nullptr : mItems[index].get();
}

// The index is also the slot number that SlotPos and IsSlotVisible take. It holds only until
// mItems changes, since Die moves the later items down by one.
int NewBeltPackWidget::IndexOfItem(const nstd::string& id) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->GetId() == id)
            return int(i);
    return -1;
}

void NewBeltPackWidget::DefineItemNames(tesk::NameResolver& names) const
{
    names.Define(game_names::kBeltItem, [this](const tesk::NameUse& use, std::string& where) {
        where = "among the belt's items of the location " + std::string(mLocationName.c_str());
        // The descriptions are searched, not the items now on the belt, so a name is found even
        // before its item has appeared.
        if (IndexOfInfo(nstd::string(use.name.c_str())) >= 0)
            return tesk::NameFound::kFound;
        // An item whose own location names nothing has been told as that.
        const auto other = mOtherItems.find(use.name);
        GameHost* app = GetGameHost();
        if (other != mOtherItems.end() && app != nullptr &&
            app->Structure().FindLocation(nstd::string(other->second.c_str())) == nullptr)
            return tesk::NameFound::kUnsound;
        return tesk::NameFound::kMissing;
    });
}

void NewBeltPackWidget::ResolveNames(const std::function<void(tesk::NameResolver&)>& location)
{
    tesk::NameResolver names;
    // An empty function is allowed; then only the belt's own lookups below are defined.
    if (location)
        location(names);
    DefineItemNames(names);
    names.Define(tesk::names::kScene, [](const tesk::NameUse& use, std::string& where) {
        tesk::vfs::Path path;
        where = "(no file of that name and .xml in " + std::string(BeltFolder().c_str()) + ")";
        // Both steps must succeed: a path can be made from the name, and that path opens for
        // reading, pak entries included.
        return LayoutFilePath(BeltFolder(), nstd::string(use.name.c_str()), ".xml", path) &&
                       tesk::vfs::Resolve(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries)
                   ? tesk::NameFound::kFound
                   : tesk::NameFound::kMissing;
    });
    // An item's tooltip is a text of its location's table (the belt's own location's when it
    // names none); a location that names nothing has been told as that.
    names.Define(tesk::names::kStringId, [this](const tesk::NameUse& use, std::string& where) {
        const StringTable* strings =
            BeltLocationStrings(use.scope.empty() ? mLocationName : nstd::string(use.scope.c_str()));
        return strings != nullptr ? strings->LookUp(use.name.c_str(), where) : tesk::NameFound::kUnsound;
    });
    names.Resolve(mNames);
    // Clearing the list is what makes a second call tell nothing again.
    mNames.Clear();
}

NewBeltPackItemInfo* NewBeltPackWidget::FindInfo(const nstd::string& id) const
{
    const int index = IndexOfInfo(id);
    return index < 0 ? nullptr : mDescriptions[index].get();
}

int NewBeltPackWidget::IndexOfInfo(const nstd::string& id) const
{
    // The order of mDescriptions matters: CheckMerge uses an item's childIndex as an index into
    // this list, so the list must not be reordered once those indices are set.
    for (size_t i = 0; i < mDescriptions.size(); ++i)
        if (mDescriptions[i]->id == id)
            return int(i);
    return -1;
}

bool NewBeltPackWidget::IsItemInView(const nstd::string& id) const { return !IsAutoHide() && IsItemSlotVisible(id); }

bool NewBeltPackWidget::IsItemSlotVisible(const nstd::string& id) const
{
    const int index = IndexOfItem(id);
    return index >= 0 && IsSlotVisible(index);
}

NewBeltPackItem* NewBeltPackWidget::AppendItem(NewBeltPackItemInfo* description, int n)
{
    // The belt owns the item through mItems; the returned pointer is not counted and is good only
    // while the item stays in the list. The item's slot is the one after the last.
    mItems.push_back(NewBeltPackItemPtr(new NewBeltPackItem(description, &mConfig, n)));
    return mItems.back().get();
}

// Slot geometry and scrolling ------------------------------------------------------------------

TVector2<float> NewBeltPackWidget::SlotPos(int index) const
{
    // The result is the slot's centre, not its corner. With a slot width of 80, no offset and a
    // scroll of -80, slot 2 has its centre at x = 160 + 40 - 80 = 120 and y = 40.
    const int half = mSlotWidth / 2;
    return TVector2<float>(float(index * mSlotWidth + float(half)) + mScroll + float(mSlotOffset.x),
                           float(half) + float(mSlotOffset.y));
}

TVector2<float> NewBeltPackWidget::SlotScreenPos(int index) const
{
    const TVector2<float> slot = SlotPos(index);
    return TVector2<float>(slot.x + mWidgetPos.x, slot.y + mWidgetPos.y);
}

bool NewBeltPackWidget::IsSlotVisible(int index) const
{
    // A slot counts as visible when its centre lies between the centres of the first and last
    // places of the strip. With a width of 80, no offset and 5 places, that is 40 to 360, both
    // included. This is geometry only, so an index with no item, even a negative one, may be asked
    // about; accept and Draw do so.
    const float c = float(mSlotOffset.x + mSlotWidth / 2);
    const float x = SlotPos(index).x;
    return c <= x && x <= c + float(mSlotWidth * (mMax - 1));
}

NewBeltPackItem* NewBeltPackWidget::ItemAt(int x, int y) const
{
    // While the strip moves no item can be hit, so a click or the pointer cannot pick a slot that
    // is sliding past.
    if (!mIsOver || IsScrolling())
        return nullptr;
    // The hit area is a circle that touches the slot's sides: a width of 80 gives 1600, a radius
    // of 40. The corners between slots belong to no item.
    const float r2 = float((mSlotWidth * mSlotWidth) / 4);
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (!IsSlotVisible(int(i)))
            continue;
        const TVector2<float> c = SlotPos(int(i));
        const float dx = c.x - float(x), dy = c.y - float(y);
        if (dx * dx + dy * dy < r2)
            return mItems[i].get();
    }
    return nullptr;
}

// Moves the target mFirst by n slots or not at all; mScroll follows in UpdateScroll. With 7 items
// and 5 places, from 0 a shift of 2 is taken (5 items remain from there on), while a shift of 3 is
// refused whole, not cut down to 2.
void NewBeltPackWidget::ScrollBy(int n)
{
    if (n == 0)
        return;
    const int f = mFirst + n;
    if (n < 0 && f < 0)
        return;
    if (n > 0 && int(mItems.size()) - f < mMax)
        return;
    mFirst = f;
}

// The exact comparison of floats works because UpdateScroll ends by assigning this very value,
// worked out by the same expression.
bool NewBeltPackWidget::IsScrolling() const { return mScroll != float(-(mFirst * mSlotWidth)); }

void NewBeltPackWidget::UpdateScroll(float seconds)
{
    const float target = float(-(mFirst * mSlotWidth));
    if (mScroll == target)
        return;
    const float d = std::fabs(mScroll - target);
    // The step shrinks with the distance: 80 pixels away and 0.02 seconds give 80 * 10 * 0.02 = 16
    // pixels. Above 0.1 seconds the step would pass the target, which the min and max below
    // prevent.
    const float step = float(d * kScrollRate) * seconds;
    if (mScroll < target)
        mScroll = std::min(target, mScroll + step);
    else
        mScroll = std::max(target, mScroll - step);
    // Without the snap the offset would creep on by ever smaller steps, and all that time
    // IsScrolling would keep ItemAt and ScrollToItem from working. The distance tested is the one
    // before this step.
    if (d < kScrollSnap)
        mScroll = target;
}

void NewBeltPackWidget::ClampFirst(bool forNewItem)
{
    const int count = int(mItems.size());
    if (forNewItem) {
        // Makes room for an item that is not in the list yet. With 5 items, 5 places and mFirst 0,
        // 5 + 0 + 1 is over 5, so mFirst becomes 1 and the coming slot 5 is the last one shown.
        // mFirst is set directly because ScrollBy would refuse to show a place that has no item.
        if (count + mFirst + 1 > mMax)
            mFirst = count - mMax + 1;
        return;
    }
    // During an action the room made for a coming item must stay: with 5 items and mFirst 1 the
    // test below (5 < 6) would scroll straight back.
    if (mAction)
        return;
    if (mFirst < 0)
        ScrollBy(1);
    // After items have gone, the strip moves back one slot per call, and UpdateF calls this on
    // each unpaused update. ScrollBy stops it at 0, so a belt with fewer items than places stays
    // put.
    if (count < mMax + mFirst)
        ScrollBy(-1);
}

bool NewBeltPackWidget::ScrollToItem(const nstd::string& id, bool snap)
{
    if (IsScrolling())
        return false;
    const int index = IndexOfItem(id);
    if (index < 0)
        return false;
    // A step of no time with the arriving flag set, the flag UpdateF passes while an item's count
    // is still changing. It is given here because the belt is on auto-hide and the item is to be
    // seen.
    if (IsAutoHide())
        Step(0.0f, true, false);
    int d = index - mFirst;
    if (d == 0)
        return false;
    // An item beyond the right end is brought to the last place, not the first: 6 slots from
    // mFirst with 5 places gives a shift of 2, and the item ends up 4 slots from the new first.
    if (d > mMax - 1)
        d = d + 1 - mMax;
    ScrollBy(d);
    // A hundred seconds makes a step far longer than the distance, so the offset lands on its
    // target at once.
    if (snap)
        UpdateScroll(100.0f);
    return true;
}

bool NewBeltPackWidget::GetItemScreenRect(const nstd::string& id, Fendle::TRect<float>& rect) const
{
    const NewBeltPackItem* item = FindItem(id);
    if (item == nullptr)
        return false;
    rect = Fendle::TRect<float>(item->screenPosition.x, item->screenPosition.y, float(mSlotWidth), float(mSlotWidth));
    return true;
}

// The operations -----------------------------------------------------------------------------

void NewBeltPackWidget::OnBeltPack(const GameEvent_BeltPack& record) { mPending.push_back(record); }

// The belt takes a counted reference and lets go of the action it had. An action replaced from
// inside its own Run lives on through the copy that UpdateF holds.
void NewBeltPackWidget::SetAction(BeltPackAction* action) { mAction = action; }

void NewBeltPackWidget::ProcessPending(float seconds)
{
    if (mPending.empty())
        return;
    int ready = -1;
    for (size_t i = 0; i < mPending.size(); ++i) {
        GameEvent_BeltPack& record = mPending[i];
        // Delays run down in every record, even while the belt is busy, so a record may be long
        // due by the time the belt is idle.
        if (record.delay > 0.0f)
            record.delay -= seconds;
        // The first due record in list order is chosen, and one at most is carried out per call. A
        // record with no delay therefore overtakes an earlier one that still waits 0.5 seconds.
        if (ready < 0 && record.delay <= 0.0f)
            ready = int(i);
    }
    if (ready < 0 || !IsIdle())
        return;
    // Copied because the erase destroys the record in the list, and the operations below may add
    // to that list.
    const GameEvent_BeltPack record = mPending[ready];
    mPending.erase(mPending.begin() + ready);
    switch (record.do_) {
    case GameEvent_BeltPack::kKeepShown:
        KeepShown();
        break;
    case GameEvent_BeltPack::kBorn:
        Born(record.id);
        break;
    case GameEvent_BeltPack::kBornNoPerformance:
        BornNoPerformance(record.id);
        break;
    case GameEvent_BeltPack::kDie:
        Die(record.id);
        break;
    case GameEvent_BeltPack::kAnimation:
        // The record has already left the queue, so an animation for an item that is not on the
        // belt is dropped, not kept for later.
        if (NewBeltPackItem* item = FindItem(record.id))
            PlaySceneAnima(item->GetPictureNode().get(), record.anima_name, record.play_rate);
        break;
    default:
        break;
    }
}

void NewBeltPackWidget::Born(const nstd::string& id)
{
    // An id that is neither on the belt nor described here is ignored. An item already on the belt
    // is accepted and gains one more.
    if (FindItem(id) == nullptr && FindInfo(id) == nullptr)
        return;
    // Must come before the action starts changing counts, since it works out the result from the
    // count as it is now.
    SetLastAction(id);
    SetAction(new Appear(*this, id, TVector2<float>(kCentreX, kCentreY)));
}

void NewBeltPackWidget::SetLastAction(const nstd::string& id)
{
    mBornId = id;
    mResultId = id;
    const NewBeltPackItem* item = FindItem(id);
    // The count the item will have once the action is done: 2 on the belt gives 3, and an item not
    // there yet gives 1. UpdateF resets these fields when the action ends.
    mResultCount = item ? item->count + 1 : 1;
}

void NewBeltPackWidget::BornNoPerformance(const nstd::string& id)
{
    // Unlike Born, an item already on the belt gets no further count here; a new one is appended
    // at once with a count of 1 and no action.
    if (FindItem(id) != nullptr)
        return;
    if (NewBeltPackItemInfo* description = FindInfo(id))
        AppendItem(description, 1);
}

void NewBeltPackWidget::Die(const nstd::string& id)
{
    const int index = IndexOfItem(id);
    if (index < 0)
        return;
    // This counted reference keeps the item alive while the pointed, held and list references to
    // it are dropped below.
    NewBeltPackItemPtr item = mItems[index];
    // The mark is taken off even when some of the item remains; UpdatePointedItem sets it again if
    // the mouse is still over the slot and nothing is held.
    if (item == mPointedItem) {
        item->SetPointed(false);
        mPointedItem.reset();
    }
    item->DropOne();
    if (!item->IsGone())
        return;
    // A held item that is used up must leave the hand too, or mHeldItem would keep an item that is
    // no longer on the belt and block the buttons.
    if (item == mHeldItem) {
        item->SetTaken(false);
        mHeldItem.reset();
    }
    mItems.erase(mItems.begin() + index);
}

void NewBeltPackWidget::CheckMerge()
{
    if (!IsIdle())
        return;
    // An item is ready when its full count has arrived on the belt, it has a result to become part
    // of, and there are enough of it.
    auto eligible = [](const NewBeltPackItem& item) {
        return item.shownCount > 0 && item.shownCount == item.count && item.GetInfo()->childIndex >= 0 &&
               item.count >= item.GetInfo()->count;
    };
    // Marks the items already put in a group, so that a group that fails is not tried again in
    // part. If three ready items share a result that needs two, the group of three fails; without
    // the marks the second and third would then pass as a group of two.
    tesk::vector<char> used(mItems.size(), 0);
    for (size_t first = 0; first < mItems.size(); ++first) {
        if (used[first] || !eligible(*mItems[first]))
            continue;
        const int child = mItems[first]->GetInfo()->childIndex;
        tesk::vector<nstd::string> ids;
        for (size_t i = first; i < mItems.size(); ++i) {
            if (used[i] || !eligible(*mItems[i]) || mItems[i]->GetInfo()->childIndex != child)
                continue;
            used[i] = 1;
            ids.push_back(mItems[i]->GetId());
        }
        const NewBeltPackItemInfo& result = *mDescriptions[child];
        // The number of different items must match exactly, whatever the count of each one: for a
        // result that needs three, two ready items wait.
        if (int(ids.size()) != result.mergeCount)
            continue;
        SetLastAction(result.id);
        mMergedIds = ids;
        SetAction(new MergeItems(*this, ids, result.id, TVector2<float>(kCentreX, kCentreY)));
        // One merge at a time: the belt is busy from here on, and other groups are looked at once
        // it is idle again.
        return;
    }
}

// Holding and popups -------------------------------------------------------------------------

void NewBeltPackWidget::SetSelectedItem(const nstd::string& id)
{
    if (id.empty()) {
        if (mHeldItem) {
            mHeldItem->SetTaken(false);
            mHeldItem.reset();
        }
        return;
    }
    // An unknown id, or that of the item already held, changes nothing; whatever is in hand stays
    // there.
    NewBeltPackItem* item = FindItem(id);
    if (item == nullptr || item == mHeldItem)
        return;
    // The old item must lose its mark before mHeldItem is overwritten, or it would stay marked as
    // taken with nothing left to put it back.
    if (mHeldItem)
        mHeldItem->SetTaken(false);
    mHeldItem = item;
    item->SetTaken(true);
}

void NewBeltPackWidget::VisitLockButtons(bool locked)
{
    LockButtonVisitor visitor(nstd::string(), locked);
    for (const boost::intrusive_ptr<GuiNodeButton>& button : mButtons)
        button->Accept(visitor);
}

void NewBeltPackWidget::SetAutoHide(bool on)
{
    if (IsHidingRequested())
        return;
    if (!mPopupOpen) {
        CMovingWidget::SetAutoHide(on);
        VisitLockButtons(!on);
        return;
    }
    // With a popup open the belt's real auto-hide is left alone. Only the buttons and
    // mSavedAutoHide change, and SetActiveLevel applies the latter on closing. The saved value is
    // the opposite of the locked state passed to the buttons.
    VisitLockButtons(!mShownLockState);
    mSavedAutoHide = mShownLockState;
    mShownLockState = !mShownLockState;
}

void NewBeltPackWidget::SetActiveLevel(const nstd::string& levelName, bool closed)
{
    StartSlide(false);
    // Saved only on going from no popup to one. A second level opened on top would otherwise save
    // the false that is forced below, and the player's setting would be lost.
    if (!mPopupOpen)
        mSavedAutoHide = IsAutoHide();
    mPopupOpen = !closed;
    // The base class is called directly because the belt's own SetAutoHide would only note the
    // change while a popup is open.
    CMovingWidget::SetAutoHide(false);
    for (const NewBeltPackItemPtr& item : mItems) {
        if (item->GetInfo()->level_path == levelName) {
            // The item whose level this is leaves its slot while the level is open and is shown
            // again when it closes.
            item->SetShown(closed);
            break;
        }
    }
    if (closed) {
        CMovingWidget::SetAutoHide(mSavedAutoHide);
        VisitLockButtons(!mSavedAutoHide);
    }
}

void NewBeltPackWidget::OnButton(const nstd::string& id)
{
    // While an item is in hand, neither the lock nor the arrows respond.
    if (mHeldItem)
        return;
    if (id == kButtonIds("lock"))
        SetAutoHide(!IsAutoHide());
    if (id == kButtonIds("left"))
        ScrollBy(-1);
    if (id == kButtonIds("right"))
        ScrollBy(1);
}

// Effects --------------------------------------------------------------------------------------

void NewBeltPackWidget::StartParticles(PSystemRef& reference, TVector2<float> point, float depth)
{
    // An effect that does not resolve, or a belt without an effects group, means no particles and
    // nothing worse.
    if (!reference.Resolve(BeltFolder()) || !mEffects)
        return;
    mEffects->addChild(new Ovek::SGxPSys(*reference.mDefinition, Vector3(point.x, point.y, depth)));
}

void NewBeltPackWidget::StartAppearParticles(TVector2<float> point)
{
    StartParticles(mAppearParticles, point, kAppearParticlesDepth);
}

void NewBeltPackWidget::StartMergedParticles(TVector2<float> point)
{
    StartParticles(mMergedParticles, point, kMergedParticlesDepth);
}

void NewBeltPackWidget::PlayBornSound(const char* soundId, bool flag) const
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (!flag || resources == nullptr)
        return;
    // Only a sound that is already loaded is played; otherwise the item appears in silence and
    // nothing is loaded in the middle of play.
    if (boost::intrusive_ptr<tesk::sound::Sound> sound = resources->GetSoundIfLoaded(soundId)) {
        if (tesk::sound::SoundInstance* instance = sound->Play(false))
            tesk::sound::ReleaseInstanceRef(instance);
    }
}

void NewBeltPackWidget::AddOverlayNodes(Ovek::SGxVecGroup& group)
{
    for (const NewBeltPackItemPtr& item : mItems)
        group.addChild(item.get());
    if (mEffects)
        group.addChild(mEffects.get());
    // The caption's node is added only while its time runs, so a finished caption leaves nothing
    // in the group.
    if (mCaption.GetTime() > 0.0f && mCaption.GetNode())
        group.addChild(mCaption.GetNode());
}

void NewBeltPackWidget::CollectTooltips(tesk::vector<nstd::string>& texts, tesk::vector<Fendle::TPoint<int>>& points,
                                        bool all) const
{
    for (const NewBeltPackItemPtr& item : mItems) {
        // An item taken in hand has lost its pointed flag: its name stays off the belt while
        // the hand carries it about the scene.
        if (!all && (item != mPointedItem || !item->IsPointed()))
            continue;
        const nstd::string& tooltip = item->GetInfo()->tooltip;
        if (tooltip.empty())
            continue;
        // The two lists grow together: a text and its point share the same index, so neither may
        // be added without the other.
        texts.push_back(tooltip);
        points.push_back(Fendle::TPoint<int>(int(item->screenPosition.x), int(item->screenPosition.y)));
    }
}

// Widget ---------------------------------------------------------------------------------------

void NewBeltPackWidget::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<CMovingWidget>::AddedToManager(manager);
    if (mBornId.empty())
        return;
    const nstd::string id = mBornId;
    // Cleared before the events run, so that being added again, even from within those events,
    // does not run them twice.
    mBornId.clear();
    if (GameEvents* events = FindAppearedEvents(id))
        events->Execute();
}

void NewBeltPackWidget::Resize(int x, int y, int width, int height)
{
    Ovek::SGxWidget<CMovingWidget>::Resize(x, y, width, height);
    mWidgetPos = TVector2<float>(float(x), float(y));
}

// Only the position is kept. UpdateF looks up the pointed item on each unpaused update, because
// slots can move under a mouse that stands still.
void NewBeltPackWidget::MouseMove(int x, int y) { mMouse = Fendle::TPoint<int>(x, y); }

void NewBeltPackWidget::MouseLeave()
{
    Ovek::SGxWidget<CMovingWidget>::MouseLeave();
    mMouse = Fendle::TPoint<int>(-1, -1);
}

void NewBeltPackWidget::UpdatePointedItem()
{
    // While something is held the pointed item is frozen; MouseDown has already taken off its
    // flag, which keeps its tooltip away.
    if (mHeldItem)
        return;
    NewBeltPackItem* p = ItemAt(mMouse.x, mMouse.y);
    if (p == nullptr) {
        if (mPointedItem)
            mPointedItem->SetPointed(false);
        mPointedItem.reset();
        return;
    }
    if (mPointedItem && mPointedItem != p)
        mPointedItem->SetPointed(false);
    mPointedItem = p;
    p->SetPointed(true);
}

void NewBeltPackWidget::UpdateButtons()
{
    for (const boost::intrusive_ptr<GuiNodeButton>& button : mButtons) {
        if (button->GetId() == kButtonIds("left"))
            button->SetDisabled(mFirst < 1);
        else if (button->GetId() == kButtonIds("right"))
            button->SetDisabled(int(mItems.size()) - mFirst <= mMax);
    }
}

void NewBeltPackWidget::UpdateF(float hundredths)
{
    Ovek::SGxWidget<CMovingWidget>::UpdateF(hundredths);
    // The base class has been updated by now, so a pause stops the belt's own work: action,
    // scrolling, items, queue and caption.
    if (mPauseSource != nullptr && mPauseSource->IsPaused())
        return;
    const float seconds = hundredths * kSecondsPerHundredth;
    // The belt and its action stay alive through the step even when the action ends.
    boost::intrusive_ptr<NewBeltPackWidget> self(this);
    if (mAction) {
        BeltPackActionPtr running = mAction;
        // Run may have set another action. The fields below then describe the new one and must not
        // be cleared.
        if (!running->Run(seconds) && mAction == running) {
            mAction.reset();
            mBornId.clear();
            mResultId.clear();
            mResultCount = 1;
            mMergedIds.clear();
        }
    }
    // Scrolling goes before the items so that each is given its slot position for this update, not
    // the last one.
    UpdateScroll(seconds);
    UpdateButtons();
    bool arriving = false;
    // A copy of the list: an item may leave it in the middle of its own update.
    const tesk::vector<NewBeltPackItemPtr> items = mItems;
    for (const NewBeltPackItemPtr& item : items) {
        const int index = IndexOfItem(item->GetId());
        // Skips an item that has left the belt during this loop, or whose id now leads to another
        // item.
        if (index < 0 || mItems[index] != item)
            continue;
        if (item->shownCount < 1 || item->shownCount != item->count)
            arriving = true;
        item->Update(seconds, SlotPos(index), SlotScreenPos(index));
    }
    Step(seconds, arriving, bool(mHeldItem));
    UpdatePointedItem();
    ClampFirst(false);
    // Merges are looked for before the queue: a merge that starts here makes the belt busy, so
    // queued operations wait for it while their delays still run down.
    CheckMerge();
    ProcessPending(seconds);
    mCaption.Update(seconds);
}

void NewBeltPackWidget::MouseDown(int x, int y, int button, int clicks)
{
    // A false answer means the click is not for the belt, and nothing below may act on it.
    if (!AnnounceMouseClick(true, x, y, button, clicks))
        return;
    NewBeltPackItem* p = ItemAt(x, y);
    if (p == nullptr) {
        if (mHeldItem)
            SetSelectedItem(nstd::string());
        return;
    }
    const NewBeltPackItemInfo& description = *p->GetInfo();
    if (button == Fendle::Widget::kButtonLeft) {
        // An item with a level opens it and is never taken in hand; an item already held stays
        // held.
        if (!description.level_path.empty()) {
            GameEvent_JumpLevel jump(description.level_path, true, false, -1.0f, 0.0f);
            Ovek::GenerateEvent(jump);
        } else if (mHeldItem) {
            // A click on an item while another is held only puts that one back; taking the new one
            // needs a second click.
            SetSelectedItem(nstd::string());
        } else {
            // Must be done here, since UpdatePointedItem does nothing once an item is held.
            p->SetPointed(false);
            SetSelectedItem(description.id);
        }
        return;
    }
    const tesk::AppProps* props = tesk::AppProps::Instance();
    if (tesk::gDeveloperMode && props != nullptr && props->GetBool("RightClickKillBPObject", false)) {
        GameEvent_BeltPack kill;
        kill.do_ = GameEvent_BeltPack::kDie;
        kill.id = description.id;
        // Goes through the queue, so the item is removed during an update with the belt idle, not
        // in the middle of a mouse event or an action.
        OnBeltPack(kill);
    }
}

void NewBeltPackWidget::MouseUp(int x, int y, int button, int clicks)
{
    AnnounceMouseClick(false, x, y, button, clicks);
}

// Drawing --------------------------------------------------------------------------------------

void NewBeltPackWidget::accept(Ovek::SGxVisitor& visitor)
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        const int index = int(i);
        bool near = false;
        // Items up to two slots outside the strip are visited too, so those sliding in or out are
        // drawn in part. At rest with mFirst 0 and 5 places, slot 6 is still visited and slot 7 is
        // not.
        for (int k = -2; k <= 2 && !near; ++k)
            near = IsSlotVisible(index + k);
        if (near)
            mItems[i]->AcceptSlotNodes(visitor);
    }
}

void NewBeltPackWidget::Draw(Fendle::Graphics& graphics)
{
    if (mBackNode) {
        // The update time is put back after the back scene is drawn, so that the slots' scene
        // starts from the same value.
        const float time = updateTime();
        drawScene(graphics, mBackNode.get());
        setUpdateTime(time);
    }
    {
        // A copy, so the clip, font and colour set here do not carry over to the front scene.
        Fendle::Graphics slots(graphics);
        // The clip leaves one slot of room on each side of the strip: with an offset and width of
        // 80 and 5 places it runs from 0 to 560.
        slots.SetClipRect(Fendle::TRect<int>(mSlotOffset.x - mSlotWidth, 0, (mMax + 2) * mSlotWidth, mHeight));
        drawScene(slots, nullptr);
        Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
        Fendle::Font* font = resources ? resources->GetFontIfLoaded("FONT_BELTPACK") : nullptr;
        if (font != nullptr) {
            slots.SetFont(font);
            slots.SetColor(mTextColor);
            for (size_t i = 0; i < mItems.size(); ++i) {
                const int index = int(i);
                nstd::string text;
                // A count is drawn for slots up to one place outside the strip, the same margin as
                // the clip, so it slides along with its item.
                if (mItems[i]->shownCount <= 0 ||
                    !(IsSlotVisible(index) || IsSlotVisible(index - 1) || IsSlotVisible(index + 1)) ||
                    !mItems[i]->GetCountText(text))
                    continue;
                const TVector2<float> slot = SlotPos(index);
                // The text is centred on the slot and placed from its lower edge.
                slots.DrawString(text, int(slot.x) - font->StringWidth(text) / 2, int(slot.y) + mSlotWidth / 2);
            }
        }
    }
    if (mFrontNode)
        drawScene(graphics, mFrontNode.get());
    GameHost* app = GetGameHost();
    if (!tesk::gDeveloperMode || app == nullptr || app->HideObjectsMode() != 1)
        return;
    graphics.SetColor(Ovek::Color(255, 255, 0, 255));
    graphics.DrawRect(1, 1, mWidth - 1, mHeight - 1);
    // These squares mark the fixed places of the strip and do not move with the scroll.
    if (mIsOver && mSlotWidth > 0)
        for (int k = 0; k < mMax; ++k)
            graphics.DrawRect(mSlotOffset.x + 1 + k * mSlotWidth, mSlotOffset.y + 1, mSlotWidth - 1, mSlotWidth - 1);
}
