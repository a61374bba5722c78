// The inventory belt: construction from "BeltPack.xml", the item descriptions, saving and
// restoring with the location.
#include "InGame/Belt/NewBeltPackWidget.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameNames.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/HudButtons.h"
#include "Gui/LayoutPath.h"
#include "InGame/Belt/BeltFolder.h"
#include "InGame/Belt/BeltLocationStrings.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

namespace {

// The ordinary read flags of content files.
constexpr uint32_t kReadFlags = 20;
// Defaults that a "Slots" element brings with it.
constexpr int kSlotsMax = 8;
constexpr int kSlotsWidth = 60;

// A scene named by an attribute (file name without ".xml" below the belt folder); none when
// the attribute is absent or empty or the file does not read (a named file that is not there
// is told with the belt's names, one that does not read where it is read).
Ovek::SGxNodePtr ReadScene(VFS::IOArchive& ar, const char* attribute)
{
    Ovek::SGxNodePtr scene;
    nstd::string name;
    tesk::vfs::Path path;
    if (VFS::ReadNameAttr(ar, attribute, tesk::names::kScene, name) && LayoutFilePath(BeltFolder(), name, ".xml", path) &&
        tesk::vfs::Resolve(path, kReadFlags))
        scene = LoadSceneTelling(path, "inventory belt's scene");
    return scene;
}

// Null without a profile manager. Save and Restore both go through this and do nothing when it
// gives null.
LocationState* CurrentLocationState(const nstd::string& locationName)
{
    ProfileManager* profiles = GetProfileManager();
    return profiles ? profiles->GetCurrentProfileForWrite().gameState.GetLocationState(locationName) : nullptr;
}

} // namespace

// The order matters: LoadFile fills the buttons, the rect and the descriptions. The buttons can be
// added as widgets only after that, and Restore comes last because the saved items are indexes
// into the descriptions.
NewBeltPackWidget::NewBeltPackWidget(const nstd::string& locationName)
    : mEffects(new Ovek::SGxVecGroup), mLocationName(locationName)
{
    Ovek::Generator<GameEvent_BeltPack>::Instance().Subscribe(this, 0);
    LoadFile();
    for (const boost::intrusive_ptr<GuiNodeButton>& button : mButtons)
        AddWidget(button.get());
    ResizeRect(mRect);
    Restore();
}

// The buttons were added as raw pointers while mButtons owns them, so they are taken out of the
// widget before that list is destroyed. Unsubscribing comes before the action and the items are
// torn down, so that no belt event arrives in between.
NewBeltPackWidget::~NewBeltPackWidget()
{
    for (const boost::intrusive_ptr<GuiNodeButton>& button : mButtons)
        RemoveWidget(button.get());
    UnsubscribeAll();
    mAction.reset();
    // Items and their animations hold each other; break every ring before the lists go.
    for (const NewBeltPackItemPtr& item : mItems)
        item->ClearAnimations();
    if (mHeldItem)
        mHeldItem->ClearAnimations();
    mEffects->clear();
}

void NewBeltPackWidget::LoadFile()
{
    tesk::CollectNames collect(mNames);
    const tesk::vfs::Path path = BeltFolder() / "BeltPack.xml";
    std::shared_ptr<std::istream> stream = OpenContentTelling(path, kReadFlags, "inventory belt");
    if (!stream)
        return;
    VFS::LoaderXml ar(*stream, path);
    if (!ar.enterSection("BeltPack")) {
        if (!ar.Told())
            ReportContentErrorIn(path.Text(), "the inventory belt has no BeltPack element");
        return;
    }
    LoadBeltPackElement(ar);
    ar.leaveSection();
    // LoadItems ends by calling FinishDescriptions itself, so it runs once on either path.
    if (ar.enterSection("BeltPackItems"))
        LoadItems(ar, mLocationName);
    else
        FinishDescriptions();
    ar.leaveSection();
}

void NewBeltPackWidget::LoadBeltPackElement(VFS::IOArchive& ar)
{
    Fendle::TRect<int> centred;
    // The file gives the belt's centre and size, while mRect holds its corner: centre 400, 560
    // with size 600 by 80 becomes left 100, top 520. This has to come before the scenes and Setup
    // below, which use mRect.
    if (VFS::TryReadRectAttr(ar, "rect", centred))
        mRect = Fendle::TRect<int>(centred.mX - centred.mWidth / 2, centred.mY - centred.mHeight / 2, centred.mWidth,
                                   centred.mHeight);
    // Half the belt's size is its centre measured from its own corner, not from the screen's.
    if (Ovek::SGxNodePtr back = ReadScene(ar, "back_obj"))
        mBackNode = new Ovek::SGxPosition(Vector3(float(mRect.mWidth / 2), float(mRect.mHeight / 2), 0.0f), back.get());
    if (Ovek::SGxNodePtr front = ReadScene(ar, "front_obj"))
        mFrontNode =
            new Ovek::SGxPosition(Vector3(float(mRect.mWidth / 2), float(mRect.mHeight / 2), -1.0f), front.get());
    mConfig.itemJumpNode = ReadScene(ar, "item_jump_obj");
    // Told by the particle references themselves (Resolve), with the file and line.
    VFS::ReadNameAttr(ar, "ps_appear_id", tesk::kText, mAppearParticles.mResourceId);
    VFS::ReadNameAttr(ar, "ps_appear_path", tesk::kText, mAppearParticles.mFilePath);
    VFS::ReadNameAttr(ar, "ps_merged_id", tesk::kText, mMergedParticles.mResourceId);
    VFS::ReadNameAttr(ar, "ps_merged_path", tesk::kText, mMergedParticles.mFilePath);
    mAppearParticles.Resolve(BeltFolder(), ar.File(), ar.Line());
    mMergedParticles.Resolve(BeltFolder(), ar.File(), ar.Line());

    // A belt without "Hiding" stays where it is: both positions are its own.
    Setup(Fendle::TPoint<int>(mRect.mX, mRect.mY), Fendle::TPoint<int>(mRect.mX, mRect.mY), 0.0f, 0.0f);
    // The reader enters a child even when it is absent (left all the same), and its search
    // then ends the element's walk: each search starts again from the element's first child.
    if (ar.enterSection("Appear"))
        LoadAppear(ar);
    ar.leaveSection();
    ar.resetSection();
    if (ar.enterSection("Hiding"))
        LoadHiding(ar);
    ar.leaveSection();
    ar.resetSection();
    if (ar.enterSection("Slots"))
        LoadSlots(ar);
    ar.leaveSection();
    ar.resetSection();
    if (ar.enterSection("Buttons"))
        LoadButtons(ar);
    ar.leaveSection();
}

void NewBeltPackWidget::LoadAppear(VFS::IOArchive& ar)
{
    VFS::TryReadFloatAttr(ar, "freeze_time", mAppear.freeze_time);
    VFS::TryReadFloatAttr(ar, "fade_in", mAppear.fade_in);
    VFS::TryReadFloatAttr(ar, "fade_out", mAppear.fade_out);
    VFS::TryReadFloatAttr(ar, "scale_start", mAppear.scale_start);
    VFS::TryReadFloatAttr(ar, "scale_finish", mAppear.scale_finish);
    VFS::TryReadFloatAttr(ar, "vis_start", mAppear.vis_start);
    VFS::TryReadFloatAttr(ar, "vis_finish", mAppear.vis_finish);
    // The caption is read last because its Init takes the fade times read above.
    if (Ovek::SGxNodePtr caption = ReadScene(ar, "item"))
        mCaption.Init(caption.get(), mAppear.fade_in, mAppear.fade_out);
}

void NewBeltPackWidget::LoadHiding(VFS::IOArchive& ar)
{
    Fendle::TPoint<int> offset;
    VFS::TryReadPointAttr(ar, "offset", offset);
    // Without an offset there is nowhere to hide, so the Setup made by LoadBeltPackElement, with
    // both positions equal, stays in force.
    if (offset.x == 0 && offset.y == 0)
        return;
    float time = 0.0f, delay = 0.0f;
    VFS::TryReadFloatAttr(ar, "time", time);
    VFS::TryReadFloatAttr(ar, "delay", delay);
    // The second position is the belt's corner moved by the offset: a belt at 100, 520 with offset
    // 0, 80 gets 100, 600.
    Setup(Fendle::TPoint<int>(mRect.mX, mRect.mY), Fendle::TPoint<int>(mRect.mX + offset.x, mRect.mY + offset.y), time,
          delay);
}

void NewBeltPackWidget::LoadSlots(VFS::IOArchive& ar)
{
    mMax = kSlotsMax;
    mSlotWidth = kSlotsWidth;
    VFS::TryReadIntAttr(ar, "max", mMax);
    Fendle::TRect<int> colour;
    // The rect only carries four numbers here: x, y, width and height become the colour's four
    // components in that order.
    if (VFS::TryReadRectAttr(ar, "text_color", colour))
        mTextColor = Ovek::Color(colour.mX, colour.mY, colour.mWidth, colour.mHeight);
    VFS::TryReadPointAttr(ar, "offset", mSlotOffset);
    VFS::TryReadIntAttr(ar, "width", mSlotWidth);
    VFS::TryReadFloatAttr(ar, "normal_scale", mConfig.normal_scale);
    VFS::TryReadFloatAttr(ar, "pointed_scale", mConfig.pointed_scale);
    VFS::TryReadFloatAttr(ar, "selected_scale", mConfig.selected_scale);
    // Items that open a level fall back on the ordinary scales, so these two lines must follow the
    // reading of normal_scale and pointed_scale. With normal_scale 0.8 and no attribute of their
    // own, they get 0.8 too.
    VFS::ReadFloatAttr(ar, "normal_scale_jump_item", mConfig.normal_scale_jump_item, mConfig.normal_scale);
    VFS::ReadFloatAttr(ar, "pointed_scale_jump_item", mConfig.pointed_scale_jump_item, mConfig.pointed_scale);
    if (tesk::DeclareRead declare(tesk::kNumber); ar.enterAttrib("jump_item_offset")) {
        // Read into a copy, so that a pair that fails halfway leaves the configured offset as it
        // was.
        TVector2<float> offset = mConfig.jump_item_offset;
        if (VFS::SerializeFloatPair(ar.values(), offset.x, offset.y))
            mConfig.jump_item_offset = offset;
    }
}

void NewBeltPackWidget::LoadButtons(VFS::IOArchive& ar)
{
    ForEachChildElement(ar, [this](VFS::IOArchive& element) {
        if (!element.isTag("Button"))
            return;
        nstd::string id;
        VFS::ReadWordAttr(element, "id", kButtonIds, id);
        boost::intrusive_ptr<GuiNodeButton> button(id == kButtonIds("lock") ? new LockButton(this) : new GuiNodeButton(this));
        button->Load(element);
        button->AnnounceClicks = true;
        // The buttons are only gathered here; the constructor adds them as widgets once the file
        // has been read.
        mButtons.push_back(button);
    });
}

// Makes full descriptions only for the items of the given location. For the others it just notes
// which location each id belongs to.
void NewBeltPackWidget::LoadItems(VFS::IOArchive& ar, const nstd::string& locationName)
{
    ForEachChildElement(ar, [&](VFS::IOArchive& element) {
        if (!element.isTag("Item"))
            return;
        nstd::string location;
        VFS::ReadNameAttr(element, "location", game_names::kLocation, location);
        if (location != locationName) {
            nstd::string id;
            VFS::ReadNameAttr(element, "id", tesk::kText, id);
            mOtherItems[id.c_str()] = location.c_str();
            // Read when its own location is played.
            element.PassOverChildren(nullptr);
            return;
        }
        NewBeltPackItemInfoPtr description(new NewBeltPackItemInfo);
        description->Load(element);
        // The position in this list is what Save writes for an item. Putting a new item of this
        // location before others in the file, or reordering them, makes older saved games point at
        // different items.
        mDescriptions.push_back(description);
        if (element.enterSection("Appeared")) {
            GameEventsPtr events(new GameEvents);
            if (events->LoadActions(element, ActionContext()))
                AddAppearedEvents(description->id, events);
        }
        element.leaveSection();
    });
    FinishDescriptions();
}

// Must run only once per loaded list. It replaces tooltip keys by their texts, so a second run
// would look up the texts as keys, and it adds to mergeCount, which would count twice.
void NewBeltPackWidget::FinishDescriptions()
{
    if (const StringTable* strings = BeltLocationStrings(mLocationName)) {
        for (const NewBeltPackItemInfoPtr& description : mDescriptions)
            if (!description->tooltip.empty())
                description->tooltip = strings->GetString(description->tooltip);
    }
    // Done after all items are read, because a child may stand later in the file than the items
    // that merge into it. If "a" and "b" both name child "c", both get the index of "c", and "c"
    // ends with a mergeCount of 2.
    for (const NewBeltPackItemInfoPtr& description : mDescriptions)
        description->childIndex = description->child.empty() ? -1 : IndexOfInfo(description->child);
    for (const NewBeltPackItemInfoPtr& description : mDescriptions)
        if (description->childIndex >= 0)
            ++mDescriptions[description->childIndex]->mergeCount;
}

// The first events for an id win; later ones for the same id are ignored.
void NewBeltPackWidget::AddAppearedEvents(const nstd::string& id, const GameEventsPtr& events)
{
    for (const auto& entry : mAppeared)
        if (entry.first == id)
            return;
    mAppeared.emplace_back(id, events);
}

// Returns a borrowed pointer that mAppeared keeps alive, or null when the item has no such events.
GameEvents* NewBeltPackWidget::FindAppearedEvents(const nstd::string& id) const
{
    for (const auto& entry : mAppeared)
        if (entry.first == id)
            return entry.second.get();
    return nullptr;
}

// Saving ---------------------------------------------------------------------------------------

void NewBeltPackWidget::Save()
{
    ProfileManager* profiles = GetProfileManager();
    LocationState* state = CurrentLocationState(mLocationName);
    if (profiles == nullptr || state == nullptr)
        return;
    profiles->GetCurrentProfileForWrite().gameState.AutoHideBeltpack = IsAutoHide();
    tesk::vector<BeltItemPair> pairs;
    // An item is stored as its description's index and the parts the belt owns. The count is used
    // rather than shownCount, so a part that is out of its slot at this moment is not lost.
    for (const NewBeltPackItemPtr& item : mItems)
        pairs.push_back(BeltItemPair{IndexOfInfo(item->GetId()), item->count});
    // A running action is saved as if it had already ended. Only the pairs are changed, so the
    // action on screen goes on undisturbed.
    if (mAction)
        CompleteAction(pairs);
    state->BeltPackItems = pairs;
    // The item being born and the events still waiting are saved beside the items, and Restore
    // hands them back.
    state->BeltPackItemBorning = mBornId;
    state->GE_BeltPackItems = mPending;
}

// Rewrites the pairs to the outcome of the running action: the merged items go, then the result
// gets its final count or is added. With "a" and "b" merged into a "c" that is not yet in the
// belt, both their pairs vanish and one pair for "c" with count 1 is appended.
void NewBeltPackWidget::CompleteAction(tesk::vector<BeltItemPair>& pairs) const
{
    // pairs[i] belongs to mItems[i] until something is left out: track the items alongside.
    tesk::vector<const NewBeltPackItem*> owners;
    for (const NewBeltPackItemPtr& item : mItems)
        owners.push_back(item.get());
    for (const nstd::string& merged : mMergedIds) {
        for (size_t i = 0; i < owners.size(); ++i) {
            if (owners[i]->GetId() != merged)
                continue;
            // Both lists lose the same position, which keeps owners[i] and pairs[i] about the same
            // item. The break is needed since i no longer points at the next unchecked entry, and
            // it limits each merged id to one removal.
            owners.erase(owners.begin() + i);
            pairs.erase(pairs.begin() + i);
            break;
        }
    }
    for (size_t i = 0; i < owners.size(); ++i) {
        if (owners[i]->GetId() == mResultId) {
            // The result is already in the belt, so its pair takes the final count instead of a
            // second pair being added.
            pairs[i].second = mResultCount;
            return;
        }
    }
    // Reached only when no remaining item is the result. An empty id or one without a description
    // adds nothing.
    if (!mResultId.empty() && FindInfo(mResultId) != nullptr)
        pairs.push_back(BeltItemPair{IndexOfInfo(mResultId), 1});
}

void NewBeltPackWidget::Restore()
{
    ProfileManager* profiles = GetProfileManager();
    LocationState* state = CurrentLocationState(mLocationName);
    if (profiles == nullptr || state == nullptr)
        return;
    const tesk::AppProps* props = tesk::AppProps::Instance();
    // The saved hiding state is applied only when the application's property allows it; by default
    // the property counts as false and the belt keeps its own state.
    if (props != nullptr && props->GetBool("GUI_BeltPackHided", false))
        SetAutoHide(profiles->GetCurrentProfile().gameState.AutoHideBeltpack);
    for (const BeltItemPair& pair : state->BeltPackItems) {
        // A saved index may not fit the descriptions just read, for example when the file now has
        // fewer items. Such a pair is skipped and the rest are still restored.
        if (pair.first < 0 || pair.first >= int(mDescriptions.size()))
            continue;
        AppendItem(mDescriptions[pair.first].get(), pair.second);
    }
    // Waiting events are appended in their saved order, behind any that are already in the list.
    for (const GameEvent_BeltPack& record : state->GE_BeltPackItems)
        mPending.push_back(record);
    // An empty saved id leaves mBornId as it is.
    if (!state->BeltPackItemBorning.empty())
        mBornId = state->BeltPackItemBorning;
}
