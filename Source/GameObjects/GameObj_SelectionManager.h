// GameObj_SelectionManager: the mouse router of one level or close-up; Selected_Obj: the one
// holder of the carried object that all routers of a location share.
#pragma once

#include "Events/GameEventRecords.h"
#include "GameObjects/Selectable.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

class Selected_Obj;

// What the manager knows of the mouse; objects read the mouse position from it.
struct SelectionState {
    // Where the mouse is parked while it is outside the manager's area.
    static constexpr float kParked = -10.0f;

    float mouseX = kParked;  // manager coordinates
    float mouseY = kParked;
    Selectable* hovered = nullptr;  // not owned
    Selectable* pressed = nullptr;  // not owned
    // Greatest depth first; an object registered with the depth of registered ones goes
    // behind them. The order is fixed at registration.
    tesk::vector<Selectable*> objects;
};

class GameObj_SelectionManager : public Ovek::GCRefable {
public:
    // The drag threshold comes from the application property "DragOffset" (5 without it).
    GameObj_SelectionManager();
    ~GameObj_SelectionManager() override;
    GameObj_SelectionManager(const GameObj_SelectionManager&) = delete;
    GameObj_SelectionManager& operator=(const GameObj_SelectionManager&) = delete;

    // Registers with the holder of the carried object (null detaches nothing and attaches
    // nothing).
    void AttachTo(Selected_Obj* holder);
    void DetachFromSelectedObj();

    // Objects are not owned: their owner removes them (RemoveObject) before they go away.
    void AddObject(Selectable* object);
    bool RemoveObject(const nstd::string& name);
    Selectable* FindObject(const nstd::string& name) const;

    // The registered object under the mouse with the smallest depth (the first registered
    // of equal ones); the carried object is never picked.
    Selectable* PickTopmost() const;

    Selectable* GetHoveredObject() const { return mMouseInside ? mState.hovered : nullptr; }
    Selectable* GetCarried() const;
    SelectionState& GetState() { return mState; }
    const SelectionState& GetState() const { return mState; }
    bool IsMouseInside() const { return mMouseInside; }

    // Tells the old hovered object that the mouse left and the new one that it entered.
    void SetHovered(Selectable* object);
    // The holder carries the object when it agrees; the hovered object is then left.
    void Select(Selectable* object);
    void DropCarried();

    // Points are in the owner widget's coordinates; the origin offset is added to each.
    void SetMousePos(TVector2<float> point);
    void MouseEnter();
    void MouseLeave();
    bool MouseDown(TVector2<float> point, int32_t button);
    void MouseMove(TVector2<float> point, TVector2<float> delta);
    bool MouseUp(TVector2<float> point, int32_t button);
    // Hover tracking and the holder's apply flag, once per frame.
    void Update();
    // Forgets hovered and pressed and parks the mouse, telling no object (a refused drag).
    void ResetState();
    // After a saved state is restored: every object that names a registered object it has
    // captured is carried and released over it again.
    void RestoreCarried();
    // Developer drawing of every registered object; objectDebug is the application's switch
    // for it. Nothing outside developer mode.
    void DrawDebug(Fendle::Graphics& g, int32_t mode, bool objectDebug);

    void SetOriginOffset(TVector2<float> offset) { mOffset = offset; }
    TVector2<float> GetOriginOffset() const { return mOffset; }
    float GetDragThreshold() const { return mDragThreshold; }
    TVector2<float> GetPressPosition() const { return mPress; }

private:
    friend class Selected_Obj;

    TVector2<float> Shifted(TVector2<float> point) const
    {
        return TVector2<float>(point.x + mOffset.x, point.y + mOffset.y);
    }

    SelectionState mState;
    Selected_Obj* mHolder = nullptr;
    float mDragThreshold = 5.0f;
    TVector2<float> mPress;
    TVector2<float> mOffset;
    bool mMouseInside = false;
};

// The carried object is kept alive by a counted reference to its lifetime object while it
// is carried, so removing it from its level cannot leave the holder pointing at freed
// memory; a removed object stays carried until it is dropped.
class Selected_Obj : public Ovek::GCRefable, public Ovek::Subscriber<GameEvent_SetDeselect> {
public:
    Selected_Obj();
    ~Selected_Obj() override;
    Selected_Obj(const Selected_Obj&) = delete;
    Selected_Obj& operator=(const Selected_Obj&) = delete;

    Selectable* GetCarried() const { return mCarried; }
    // False, changing nothing, for null, the carried object itself or an object that
    // refuses; else the previous one is dropped (after the new one agreed) and the new one
    // is carried with its held visual.
    bool Select(Selectable* object);
    void Drop();
    // Selects the named object of the first manager that has the mouse and knows it.
    bool SelectByName(const nstd::string& name);
    // The hovered object of the first manager that has the mouse and one hovered.
    Selectable* GetHoveredObject() const;
    Ovek::SGxNodePtr GetHeldVisual() const { return mHeldVisual; }
    bool GetApplyFlag() const { return mApply; }
    void SetApplyFlag(bool apply) { mApply = apply; }

    void AddManager(GameObj_SelectionManager* manager);
    void RemoveManager(GameObj_SelectionManager* manager);

    // Empty name, nothing carried or the carried object's name: drop (the delay is not used).
    void OnEvent(GameEvent_SetDeselect& record) override;

private:
    friend class GameObj_SelectionManager;

    tesk::vector<GameObj_SelectionManager*> mManagers;
    Selectable* mCarried = nullptr;
    boost::intrusive_ptr<Ovek::GCRefable> mCarriedLife;
    Ovek::SGxNodePtr mHeldVisual;
    bool mApply = false;
};
