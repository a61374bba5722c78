// NewBeltPackWidget: the inventory belt: the strip of item slots of the in-game screen, its
// queue of item operations, scrolling, lock and auto-hide, the held item, merges, saving.
#pragma once

#include <functional>
#include <map>

#include "Events/GameEventRecords.h"
#include "Events/GameEvents.h"
#include "Gui/CMovingWidget.h"
#include "Gui/GuiParents.h"
#include "InGame/Belt/NewBeltPackConfig.h"
#include "InGame/Belt/NewBeltPackItem.h"
#include "InGame/Belt/NewItemCaption.h"
#include "tesk/_ovek/PSystemRef.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Color.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/vector.h"

#include <utility>

class GuiNodeButton;
class Pauseable;
struct BeltItemPair;

class NewBeltPackWidget : public Ovek::SGxWidget<CMovingWidget>,
                          public Gui_ButtonParent,
                          public Ovek::Subscriber<GameEvent_BeltPack> {
public:
    // What the belt does to its items, one at a time (an appearance, a merge).
    class BeltPackAction : public Ovek::GCRefable {
    public:
        explicit BeltPackAction(NewBeltPackWidget& owner) : belt(&owner) {}
        // True while the action goes on.
        virtual bool Run(float seconds) = 0;
        // Asked to finish at once; nothing by default.
        virtual void Hurry() {}

    protected:
        // Not counted: the belt holds its action, and the action never outlives it.
        NewBeltPackWidget* belt;
    };
    using BeltPackActionPtr = boost::intrusive_ptr<BeltPackAction>;

    // The values of "BeltPack.xml" that the actions read.
    struct AppearSettings {
        float freeze_time = 0.3f;
        float fade_in = 0.1f;
        float fade_out = 0.3f;
        float scale_start = 0.0f;
        float scale_finish = 1.0f;
        float vis_start = 0.0f;
        float vis_finish = 1.0f;
    };

    // Where every item appears and every merge meets: the centre of the screen.
    // The belt's buttons: the lock and the two arrows.
    static constexpr tesk::Words kButtonIds{"button id", "lock, left, right"};
    static constexpr float kCentreX = 512.0f;
    static constexpr float kCentreY = 384.0f;

    // Reads "locations/!BeltPack/BeltPack.xml" for that location, adds the buttons, places
    // the widget and restores the location's saved belt. Safe on the loading thread.
    explicit NewBeltPackWidget(const nstd::string& locationName);
    ~NewBeltPackWidget() override;

    // The "BeltPackItems" element: the descriptions of this location and their reactions.
    void LoadItems(VFS::IOArchive& ar, const nstd::string& locationName);
    void Restore();
    void Save();

    // The location board's questions and requests.
    bool IsIdle() const;
    void HurryAction();
    // Tells the belt whose pause stops its updates (the location board); null for none.
    // The owner clears it before that object goes away.
    void SetPauseSource(const Pauseable* source) { mPauseSource = source; }

    NewBeltPackItemPtr GetItem(int index) const;
    int GetItemCount() const { return int(mItems.size()); }
    int GetSlotWidth() const { return mSlotWidth; }
    int GetMaxSlots() const { return mMax; }
    NewBeltPackItem* GetHeldItem() const { return mHeldItem.get(); }
    NewBeltPackItem* GetPointedItem() const { return mPointedItem.get(); }
    // False while auto-hide is on; else whether an item has the id and its slot shows.
    bool IsItemInView(const nstd::string& id) const;
    // Whether an item has the id and its slot lies in the visible strip, hidden belt or not.
    bool IsItemSlotVisible(const nstd::string& id) const;
    bool ScrollToItem(const nstd::string& id, bool snap);
    // Where an item's slot is on the screen: its centre and the slot's size; false when no
    // item has the id (the hint pointer starts there).
    bool GetItemScreenRect(const nstd::string& id, Fendle::TRect<float>& rect) const;
    // An empty id puts the held item back.
    void SetSelectedItem(const nstd::string& id);
    // A popup level was opened (closed false) or closed.
    void SetActiveLevel(const nstd::string& levelName, bool closed);
    // The flying copies, the particle effects and the caption, in screen coordinates.
    void AddOverlayNodes(Ovek::SGxVecGroup& group);
    void CollectTooltips(tesk::vector<nstd::string>& texts, tesk::vector<Fendle::TPoint<int>>& points, bool all) const;

    // Widget operations.
    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using CMovingWidget::MouseDown;
    using CMovingWidget::MouseUp;
    void SetAutoHide(bool on) override;
    void accept(Ovek::SGxVisitor& visitor) override;
    void OnButton(const nstd::string& id) override;
    void OnEvent(GameEvent_BeltPack& record) override { OnBeltPack(record); }
    // Queues a copy; nothing else happens at delivery.
    void OnBeltPack(const GameEvent_BeltPack& record);

    // Slot geometry and scrolling (widget coordinates).
    TVector2<float> SlotPos(int index) const;
    TVector2<float> SlotScreenPos(int index) const;
    bool IsSlotVisible(int index) const;
    NewBeltPackItem* ItemAt(int x, int y) const;
    void ScrollBy(int n);
    void UpdateScroll(float seconds);
    bool IsScrolling() const;
    void ClampFirst(bool forNewItem);
    int GetFirst() const { return mFirst; }
    float GetScroll() const { return mScroll; }

    // Items, descriptions and operations.
    NewBeltPackItem* FindItem(const nstd::string& id) const;
    int IndexOfItem(const nstd::string& id) const;
    NewBeltPackItemInfo* FindInfo(const nstd::string& id) const;
    int IndexOfInfo(const nstd::string& id) const;
    const tesk::vector<NewBeltPackItemInfoPtr>& GetDescriptions() const { return mDescriptions; }
    // Defines the lookup of the belt's item ids (the descriptions of this location) for the
    // names the location's levels give; the belt outlives names.
    void DefineItemNames(tesk::NameResolver& names) const;
    // Looks up the names the belt's file gave (its scenes, items, and the levels and hint
    // states of the location its actions name), once the location is read; location defines
    // the location's lookups. A name is told once.
    void ResolveNames(const std::function<void(tesk::NameResolver&)>& location);
    const tesk::vector<GameEvent_BeltPack>& GetPending() const { return mPending; }
    void ProcessPending(float seconds);
    void CheckMerge();
    void Born(const nstd::string& id);
    void BornNoPerformance(const nstd::string& id);
    void Die(const nstd::string& id);
    void SetLastAction(const nstd::string& id);
    // The saved pairs brought to what the running action will leave behind.
    void CompleteAction(tesk::vector<BeltItemPair>& pairs) const;
    GameEvents* FindAppearedEvents(const nstd::string& id) const;
    void PlayBornSound(const char* soundId, bool flag) const;

    // What the actions use.
    NewBeltPackItem* AppendItem(NewBeltPackItemInfo* description, int n);
    const AppearSettings& GetAppearSettings() const { return mAppear; }
    const NewBeltPackConfig& GetConfig() const { return mConfig; }
    NewItemCaption& GetCaption() { return mCaption; }
    // Starts the appear (or merged) particle effect at a screen point, when it resolves.
    void StartAppearParticles(TVector2<float> point);
    void StartMergedParticles(TVector2<float> point);
    Ovek::SGxVecGroup* GetEffectsGroup() const { return mEffects.get(); }
    BeltPackAction* GetRunningAction() const { return mAction.get(); }
    const nstd::string& GetBornId() const { return mBornId; }
    void ClearBornId() { mBornId.clear(); }
    const nstd::string& GetLocationName() const { return mLocationName; }
    bool IsPopupOpen() const { return mPopupOpen; }

private:
    void LoadFile();
    void LoadBeltPackElement(VFS::IOArchive& ar);
    void LoadAppear(VFS::IOArchive& ar);
    void LoadHiding(VFS::IOArchive& ar);
    void LoadSlots(VFS::IOArchive& ar);
    void LoadButtons(VFS::IOArchive& ar);
    void FinishDescriptions();
    void AddAppearedEvents(const nstd::string& id, const GameEventsPtr& events);
    void RunAppearedEvents(const nstd::string& id) const;
    void SetAction(BeltPackAction* action);
    void UpdateButtons();
    void UpdatePointedItem();
    void VisitLockButtons(bool locked);
    void StartParticles(PSystemRef& reference, TVector2<float> point, float depth);

    // Configuration.
    Fendle::TRect<int> mRect;
    Ovek::SGxNodePtr mBackNode;
    Ovek::SGxNodePtr mFrontNode;
    PSystemRef mAppearParticles;
    PSystemRef mMergedParticles;
    AppearSettings mAppear;
    int mSlotWidth = 0;
    int mMax = 5;
    Fendle::TPoint<int> mSlotOffset;
    Ovek::Color mTextColor{255, 255, 255, 255};
    NewBeltPackConfig mConfig;

    // Items and descriptions.
    tesk::vector<NewBeltPackItemInfoPtr> mDescriptions;
    // The items of the file that belong to other locations: id and location, so that a name of
    // one whose location names nothing is not told a second time.
    std::map<std::string, std::string> mOtherItems;
    tesk::vector<NewBeltPackItemPtr> mItems;
    tesk::vector<std::pair<nstd::string, GameEventsPtr>> mAppeared;

    // View and input.
    int mFirst = 0;
    float mScroll = 0.0f;
    TVector2<float> mWidgetPos;
    Fendle::TPoint<int> mMouse;
    NewBeltPackItemPtr mPointedItem;
    NewBeltPackItemPtr mHeldItem;

    // Operations and animation.
    tesk::vector<GameEvent_BeltPack> mPending;
    BeltPackActionPtr mAction;
    nstd::string mBornId;
    nstd::string mResultId;
    int mResultCount = 1;
    tesk::vector<nstd::string> mMergedIds;
    tesk::vector<boost::intrusive_ptr<GuiNodeButton>> mButtons;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mEffects;
    NewItemCaption mCaption;
    bool mPopupOpen = false;
    bool mSavedAutoHide = true;
    bool mShownLockState = false;
    nstd::string mLocationName;
    // The names the belt's file gave, looked up by ResolveNames.
    tesk::NameUses mNames;
    const Pauseable* mPauseSource = nullptr;
};
