// The selection manager: picking, hovering, pressing, dragging, carrying and offering.
#include "GameObjects/GameObj_SelectionManager.h"

#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>

namespace {

// Routes the mouse of one area to the registered objects and keeps the carried object in a holder
// that several managers can share. Each mouse call first stores the shifted position in the state,
// which objects then read for hit tests and drags. A press remembers the object under it, moves
// drag it, and the release decides between a click, a pick that stays carried, a drop and an offer
// to the object below. Update refreshes hover and the apply flag between those calls. Object
// reactions can call back in, so state is usually changed before an object is told.
float DragThresholdSetting()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    if (props == nullptr)
        return 5.0f;
    const float value = props->GetFloat("DragOffset", 5.0f);
    return std::isfinite(value) ? value : 5.0f;
}

} // namespace

GameObj_SelectionManager::GameObj_SelectionManager() : mDragThreshold(DragThresholdSetting()) {}

GameObj_SelectionManager::~GameObj_SelectionManager()
{
    // The holder keeps plain pointers to its managers, so this one has to leave its list before it
    // goes away.
    DetachFromSelectedObj();
}

void GameObj_SelectionManager::AttachTo(Selected_Obj* holder)
{
    if (holder == mHolder)
        return;
    // Leaves the old holder while mHolder still points to it. A null argument therefore ends the
    // current attachment and makes no new one.
    DetachFromSelectedObj();
    mHolder = holder;
    if (holder != nullptr)
        holder->AddManager(this);
}

void GameObj_SelectionManager::DetachFromSelectedObj()
{
    if (mHolder == nullptr)
        return;
    mHolder->RemoveManager(this);
    mHolder = nullptr;
}

void GameObj_SelectionManager::AddObject(Selectable* object)
{
    if (object == nullptr)
        return;
    const float depth = object->GetDepth();
    // Behind every registered object of greater or equal depth.
    auto at = std::find_if(mState.objects.begin(), mState.objects.end(),
                           [depth](Selectable* registered) { return registered->GetDepth() < depth; });
    // With depths 9, 5, 5, 2 registered, a new 5 goes in just before the 2. When no depth is
    // smaller the position is the end.
    mState.objects.insert(at, object);
}

bool GameObj_SelectionManager::RemoveObject(const nstd::string& name)
{
    auto found = std::find_if(mState.objects.begin(), mState.objects.end(),
                              [&name](Selectable* object) { return object->GetName() == name; });
    if (found == mState.objects.end())
        return false;
    Selectable* object = *found;
    if (mState.hovered == object) {
        // Cleared before the call, so the leave reaction no longer sees the object as hovered.
        mState.hovered = nullptr;
        object->MouseLeave(*this, false);
    }
    if (mState.pressed == object)
        mState.pressed = nullptr;
    // The leave reaction may have changed the set: find the entry again.
    found = std::find(mState.objects.begin(), mState.objects.end(), object);
    if (found != mState.objects.end())
        mState.objects.erase(found);
    return true;
}

Selectable* GameObj_SelectionManager::FindObject(const nstd::string& name) const
{
    for (Selectable* object : mState.objects) {
        if (object->GetName() == name)
            return object;
    }
    return nullptr;
}

Selectable* GameObj_SelectionManager::PickTopmost() const
{
    Selectable* carried = GetCarried();
    Selectable* best = nullptr;
    double bestDepth = 0.0;
    // Looks at the whole set, because depths are read afresh here while the order was fixed at
    // registration. The strict comparison keeps the first of equal depths.
    for (Selectable* object : mState.objects) {
        if (object == carried || !object->IsHit(mState))
            continue;
        const double depth = object->GetDepth();
        if (best == nullptr || depth < bestDepth) {
            best = object;
            bestDepth = depth;
        }
    }
    return best;
}

Selectable* GameObj_SelectionManager::GetCarried() const
{
    return mHolder != nullptr ? mHolder->GetCarried() : nullptr;
}

void GameObj_SelectionManager::SetHovered(Selectable* object)
{
    Selectable* old = mState.hovered;
    if (old == object)
        return;
    mState.hovered = object;
    if (old != nullptr)
        old->MouseLeave(*this, false);
    // The leave reaction may have moved the hover elsewhere or removed the object; it is entered
    // only if it is still the hovered one.
    if (object != nullptr && mState.hovered == object)
        object->MouseEnter(*this);
}

void GameObj_SelectionManager::Select(Selectable* object)
{
    if (mHolder == nullptr || !mHolder->Select(object))
        return;
    // The carried object is skipped by picking, so a hover from before the pick, often on that
    // very object, is ended here.
    if (Selectable* hovered = mState.hovered) {
        mState.hovered = nullptr;
        hovered->MouseLeave(*this, false);
    }
}

void GameObj_SelectionManager::DropCarried()
{
    if (mHolder != nullptr)
        mHolder->Drop();
}

void GameObj_SelectionManager::SetMousePos(TVector2<float> point)
{
    const TVector2<float> at = Shifted(point);
    mState.mouseX = at.x;
    mState.mouseY = at.y;
}

void GameObj_SelectionManager::MouseEnter()
{
    mMouseInside = true;
}

void GameObj_SelectionManager::MouseLeave()
{
    mMouseInside = false;
    Selectable* hovered = mState.hovered;
    mState.hovered = nullptr;
    if (hovered != nullptr)
        hovered->MouseLeave(*this, false);
    // Parked only after the leave call, which can still read the last real position.
    mState.mouseX = SelectionState::kParked;
    mState.mouseY = SelectionState::kParked;
}

bool GameObj_SelectionManager::MouseDown(TVector2<float> point, int32_t button)
{
    // A press may come without a move before it (a click where the pointer jumped): the
    // object under the press is the one pressed.
    SetMousePos(point);
    // Kept in manager coordinates, like mouseX and mouseY, so that MouseUp can measure the
    // distance between them.
    mPress = Shifted(point);
    Selectable* pressed = PickTopmost();
    mState.pressed = pressed;
    mState.hovered = pressed;
    if (pressed == nullptr)
        return false;
    const int32_t kind = pressed->GetMouseKind();
    // A carried kind is clicked on the press, so it can be picked up at once. Kinds other than
    // these two get nothing until the release.
    if (kind == Selectable::kCarried)
        pressed->OnClick(*this, button);
    else if (kind == Selectable::kDragInPlace)
        pressed->BeginDrag(mPress, button);
    return true;
}

void GameObj_SelectionManager::MouseMove(TVector2<float> point, TVector2<float> delta)
{
    SetMousePos(point);
    // The position is stored before this, as DragTo reads it from the state.
    if (mState.pressed != nullptr && mState.pressed->GetMouseKind() == Selectable::kDragInPlace)
        mState.pressed->DragTo(mState, delta);
}

bool GameObj_SelectionManager::MouseUp(TVector2<float> point, int32_t button)
{
    SetMousePos(point);
    // Another button than 0 lets go first, so the release below is then handled as one with
    // nothing carried.
    if (button != 0)
        DropCarried();
    bool result = false;
    Selectable* carried = GetCarried();
    if (carried == nullptr) {
        Selectable* target = PickTopmost();
        // What is dragged in place and let go over itself takes its release, even where
        // another object of its depth, found first, lies under the pointer too: a jigsaw
        // piece dropped onto a loose piece still snaps to its neighbours.
        Selectable* pressed = mState.pressed;
        if (target != nullptr && target != pressed && pressed != nullptr &&
            pressed->GetMouseKind() == Selectable::kDragInPlace && pressed->IsHit(mState))
            target = pressed;
        mState.hovered = target;
        if (target != nullptr && target == mState.pressed)
            result = target->OnClick(*this, button);
    } else {
        const float dx = mState.mouseX - mPress.x;
        const float dy = mState.mouseY - mPress.y;
        // A press and release close together leaves the object in hand: with a threshold of 5, a
        // move of (3, 3) gives 18 < 25 and keeps it, (4, 4) gives 32 and goes on to drop or offer.
        // On a later press the carried object cannot be picked, so it is not the pressed one and
        // that release is never a short pick.
        const bool shortPick = carried->GetMouseKind() == Selectable::kCarried && carried == mState.pressed &&
                               dx * dx + dy * dy < mDragThreshold * mDragThreshold;
        if (shortPick) {
            result = true;
        } else if (Selectable* target = PickTopmost(); target == nullptr) {
            DropCarried();
        } else {
            // The carried object is kept alive by the holder; the offer may drop it.
            boost::intrusive_ptr<Ovek::GCRefable> keep(carried->GetLifetime());
            const bool taken = target != carried && target->OnClick(*this, button);
            // The carried object learns who took it; null means that the offer was refused.
            carried->Released(*this, taken ? target : nullptr);
            result = true;
        }
    }
    mState.pressed = nullptr;
    return result;
}

void GameObj_SelectionManager::Update()
{
    Selectable* top = PickTopmost();
    bool apply = false;
    if (top != nullptr) {
        if (mMouseInside)
            SetHovered(top);
        Selectable* carried = GetCarried();
        // Read again after SetHovered, whose reactions may have changed it.
        Selectable* hovered = mState.hovered;
        if (carried != nullptr && mMouseInside && hovered != nullptr && hovered->AcceptsItems())
            apply = hovered->CanApply(carried->GetName(), mState);
    } else if (Selectable* hovered = mState.hovered) {
        mState.hovered = nullptr;
        hovered->MouseLeave(*this, false);
    }
    // Written on each update, so the flag falls back to false as soon as nothing under the mouse
    // accepts the carried object.
    if (mHolder != nullptr)
        mHolder->SetApplyFlag(apply);
}

void GameObj_SelectionManager::ResetState()
{
    mState.hovered = nullptr;
    mState.pressed = nullptr;
    mState.mouseX = SelectionState::kParked;
    mState.mouseY = SelectionState::kParked;
}

void GameObj_SelectionManager::RestoreCarried()
{
    // A copy: selecting and releasing run object reactions.
    const tesk::vector<Selectable*> objects = mState.objects;
    for (Selectable* object : objects) {
        const nstd::string captured = object->GetCapturedObjectName();
        if (captured.empty())
            continue;
        Selectable* target = FindObject(captured);
        if (target == nullptr)
            continue;
        // Carried first, then released over its target, the same order as in a real drop.
        Select(object);
        object->Released(*this, target);
    }
}

void GameObj_SelectionManager::DrawDebug(Fendle::Graphics& g, int32_t mode, bool objectDebug)
{
    if (!tesk::gDeveloperMode || !objectDebug)
        return;
    // The offset turns widget points into manager points, so drawing takes it with the opposite
    // sign: an offset of 30 draws from -30.
    const Fendle::TPoint<int32_t> origin(static_cast<int32_t>(-mOffset.x), static_cast<int32_t>(-mOffset.y));
    for (Selectable* object : mState.objects)
        object->Draw(g, origin, mode);
}

// ---- Selected_Obj ----

Selected_Obj::Selected_Obj()
{
    Ovek::Generator<GameEvent_SetDeselect>::Instance().Subscribe(this, 0);
}

Selected_Obj::~Selected_Obj()
{
    UnsubscribeAll();
    // The managers may outlive the holder; without this their DetachFromSelectedObj would call
    // into freed memory.
    for (GameObj_SelectionManager* manager : mManagers)
        manager->mHolder = nullptr;
}

bool Selected_Obj::Select(Selectable* object)
{
    if (object == nullptr || object == mCarried)
        return false;
    // Taken before the object's own Select, so that its reactions cannot free it before it is
    // carried.
    boost::intrusive_ptr<Ovek::GCRefable> life(object->GetLifetime());
    if (!object->Select())
        return false;
    Drop();
    mCarried = object;
    mCarriedLife = std::move(life);
    // Set after Drop, which clears the held visual of the previous object.
    mHeldVisual = object->GetHeldVisual();
    return true;
}

void Selected_Obj::Drop()
{
    Selectable* carried = mCarried;
    if (carried == nullptr)
        return;
    // The object stays alive through its own Deselect.
    boost::intrusive_ptr<Ovek::GCRefable> life = std::move(mCarriedLife);
    // Cleared before Deselect, so a Drop called from that reaction returns at once instead of
    // deselecting twice.
    mCarried = nullptr;
    mHeldVisual.reset();
    carried->Deselect();
}

bool Selected_Obj::SelectByName(const nstd::string& name)
{
    for (GameObj_SelectionManager* manager : mManagers) {
        if (!manager->IsMouseInside())
            continue;
        // The first manager that knows the name decides: a refusal by the object ends the search
        // with false.
        if (Selectable* object = manager->FindObject(name))
            return Select(object);
    }
    return false;
}

Selectable* Selected_Obj::GetHoveredObject() const
{
    for (GameObj_SelectionManager* manager : mManagers) {
        if (Selectable* hovered = manager->GetHoveredObject())
            return hovered;
    }
    return nullptr;
}

void Selected_Obj::AddManager(GameObj_SelectionManager* manager)
{
    mManagers.push_back(manager);
}

void Selected_Obj::RemoveManager(GameObj_SelectionManager* manager)
{
    auto found = std::find(mManagers.begin(), mManagers.end(), manager);
    if (found != mManagers.end())
        mManagers.erase(found);
}

void Selected_Obj::OnEvent(GameEvent_SetDeselect& record)
{
    if (record.obj_name.empty() || mCarried == nullptr || mCarried->GetName() == record.obj_name)
        Drop();
}
