// Fendle::WidgetContainer: the ordered children of a widget and the walks over them.
#pragma once

#include <cstdint>

#include "tesk/_fendle/ModalFlags.h"
#include "tesk/_fendle/WidgetListener.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"

namespace Fendle {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer;
// Told of every container as it is destroyed (the script host forgets it there); none by default.
using ContainerGoneHook = void (*)(WidgetContainer* container);
extern ContainerGoneHook gContainerGoneHook;

class WidgetContainer : public Ovek::GCRefable, public WidgetListener {
public:
    // A walk over the children that survives the removal of any child by the callee.
    // Walks on one container may nest; each removal is told to every running one.
    class ChildWalk {
    public:
        explicit ChildWalk(WidgetContainer& container);
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;
        ~ChildWalk() { Unregister(); }

        Widget* Current() const { return mCurrent; }
        void Advance();
        // The container lost `child`: a walk standing on it moves to its successor.
        void ChildRemoved(Widget* child);
        // The walk this one runs inside of, on the same container; null for the outermost.
        ChildWalk* Outer() const { return mOuter; }

    private:
        void Unregister();

        WidgetContainer& mContainer;
        Widget* mCurrent = nullptr;
        bool mCurrentRemoved = false;
        bool mRegistered = false;
        ChildWalk* mOuter = nullptr;
    };

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    ~WidgetContainer() override;

    // Passed on to the parent; false without one.
    bool Command(const char* text, Widget* sender) override;
    bool Notify(Widget* sender, int kind, int detail, void* data) override;

    virtual TRect<int> GetRect() const;
    virtual bool Intersects(const WidgetContainer& other) const;
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(const Widget* widget) const;
    virtual void DisableWidget(Widget* widget);
    virtual void RemoveAllWidgets(bool passedOn, bool recursive);
    virtual void SetFocus(Widget* widget);
    virtual bool IsBelow(const Widget* a, const Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* child);
    virtual void BringToBack(Widget* child);
    virtual void PutBehind(Widget* child, Widget* other);
    virtual void PutInFront(Widget* child, Widget* other);
    virtual TPoint<int> GetAbsPos() const;
    virtual void MarkDirtyFull(Widget* child);
    virtual void MarkDirty(Widget* child);
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float hundredths);
    virtual void UpdateFAll(ModalFlags& flags, float hundredths);
    virtual void Draw(Graphics& graphics);
    virtual void DrawAll(ModalFlags& flags, Graphics& graphics);
    virtual void VisitAll();
    virtual void Visit();

    Widget* FindWidget(int id);
    // Bottom (drawn first) and top (hit first) child; null when there are none.
    Widget* BottomChild();
    Widget* TopChild();
    static Widget* ChildAbove(Widget* child);
    static Widget* ChildBelow(Widget* child);
    uint32_t ApplyModifiers(uint32_t flags) const { return (flags | mFlagsAdd) & ~mFlagsRemove; }

    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    Ovek::DLinkedList<Widget, 0> mChildren;
    ChildWalk* mIteration = nullptr;
    int32_t mLastManagerUpdate = 0;
    int32_t mUpdateCount = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mFlagsAdd = 0;
    uint32_t mFlagsRemove = 0;
    int32_t mOverlayPriority = 0;
    int32_t mZOrder = 0;
    bool mDirty = false;
    bool mTranslucent = false;
    bool mClips = true;

private:
    // Inserts `widget` by its z-order band, starting at `start` (a child's link or the
    // list head for the end).
    void InsertOrdered(Widget* widget, Ovek::DLinkedBase* start);
    // Tells the running walks of a removal and unlinks the child.
    void Unhook(Widget* child);
    // Re-inserts from `start` (null: the top end); then OrderChanged.
    void Reinsert(Widget* child, Widget* start);
    void TellWalks(Widget* child);
    void DetachFromManager(Widget* widget);
    void MarkOverlapping(Widget* child, Widget* from);
    bool IsBelowWalk(const Widget* a, const Widget* b, bool& decided);
};

} // namespace Fendle
