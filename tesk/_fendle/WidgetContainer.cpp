// The widget container: z-ordered children, safe walks, dirty marking and the tree passes.
#include "tesk/_fendle/WidgetContainer.h"

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_fendle/WidgetManager.h"

namespace Fendle {

using WidgetPtr = boost::intrusive_ptr<Widget>;
using Membership = Ovek::DLinked<Widget, 0>;

// ---- ChildWalk

WidgetContainer::ChildWalk::ChildWalk(WidgetContainer& container)
    : mContainer(container), mCurrent(container.BottomChild())
{
    // A walk over an empty container never joins the chain of active walks, so there is nothing to
    // undo later.
    if (mCurrent == nullptr)
        return;
    mOuter = container.mIteration;
    container.mIteration = this;
    mRegistered = true;
}

// May be called repeatedly: mRegistered lets only the first call unlink. Walks normally end in
// reverse order of their start, so this one is usually the head of the chain.
void WidgetContainer::ChildWalk::Unregister()
{
    if (!mRegistered)
        return;
    mRegistered = false;
    if (mContainer.mIteration == this) {
        mContainer.mIteration = mOuter;
        return;
    }
    // An inner walk that outlives this one (not expected): unlink from the middle.
    for (ChildWalk* walk = mContainer.mIteration; walk != nullptr; walk = walk->mOuter) {
        if (walk->mOuter == this) {
            walk->mOuter = mOuter;
            return;
        }
    }
}

void WidgetContainer::ChildWalk::Advance()
{
    // When the current child was removed, ChildRemoved has already moved mCurrent to its
    // successor; stepping again would skip that one.
    if (mCurrent != nullptr && !mCurrentRemoved)
        mCurrent = ChildAbove(mCurrent);
    mCurrentRemoved = false;
    if (mCurrent == nullptr)
        Unregister();
}

void WidgetContainer::ChildWalk::ChildRemoved(Widget* child)
{
    if (child != mCurrent)
        return;
    // Must run while the child is still linked and still has its parent, since ChildAbove reads
    // both. If the successor is removed as well before Advance, this simply moves up once more.
    mCurrent = ChildAbove(child);
    mCurrentRemoved = true;
}

// ---- Container

ContainerGoneHook gContainerGoneHook = nullptr;

WidgetContainer::~WidgetContainer()
{
    if (gContainerGoneHook != nullptr)
        gContainerGoneHook(this);
    // Each pass takes out the bottom child, so the loop ends with an empty list. The hook above
    // runs while the children are still linked.
    while (Widget* child = BottomChild())
        WidgetContainer::RemoveWidget(child);
}

// Passes the command up the tree until an override handles it; at a root that does not, the answer
// is false.
bool WidgetContainer::Command(const char* text, Widget* sender)
{
    return mParent != nullptr && mParent->Command(text, sender);
}

bool WidgetContainer::Notify(Widget* sender, int kind, int detail, void* data)
{
    return mParent != nullptr && mParent->Notify(sender, kind, detail, data);
}

Widget* WidgetContainer::BottomChild()
{
    return mChildren.Front();
}

Widget* WidgetContainer::TopChild()
{
    return mChildren.Back();
}

Widget* WidgetContainer::ChildAbove(Widget* child)
{
    WidgetContainer* parent = child->mParent;
    Ovek::DLinkedBase* next = Membership::LinkOf(child)->Next();
    // The list is a ring through its head, so reaching the head means that the child is the
    // topmost.
    if (parent == nullptr || next == parent->mChildren.Head())
        return nullptr;
    return Membership::FromLink(next);
}

Widget* WidgetContainer::ChildBelow(Widget* child)
{
    WidgetContainer* parent = child->mParent;
    Ovek::DLinkedBase* prev = Membership::LinkOf(child)->Prev();
    if (parent == nullptr || prev == parent->mChildren.Head())
        return nullptr;
    return Membership::FromLink(prev);
}

TRect<int> WidgetContainer::GetRect() const
{
    return TRect<int>(mX, mY, mWidth, mHeight);
}

// Strict comparisons: rectangles that merely touch, such as x 0 with width 10 beside x 10, do not
// intersect.
bool WidgetContainer::Intersects(const WidgetContainer& other) const
{
    return mX < other.mX + other.mWidth && other.mX < mX + mWidth && mY < other.mY + other.mHeight &&
           other.mY < mY + mHeight;
}

// Keeps the children sorted by rising mZOrder, bottom first. Starting at the head places the
// widget above its equals; starting at a child places it before the first child from there up with
// the same z. With z values 0, 0, 5 and a start at the bottom, a new 5 goes below the old 5, and a
// new 3 finds no equal and lands above the second 0.
void WidgetContainer::InsertOrdered(Widget* widget, Ovek::DLinkedBase* start)
{
    Ovek::DLinkedBase* head = mChildren.Head();
    Ovek::DLinkedBase* widgetLink = Membership::LinkOf(widget);
    const int32_t z = widget->mZOrder;
    Ovek::DLinkedBase* at = start;
    if (start != head) {
        while (at != head && Membership::FromLink(at)->mZOrder < z)
            at = at->Next();
        if (at != head && (at == head->Next() || Membership::FromLink(at)->mZOrder == z)) {
            widgetLink->LinkBefore(at);
            return;
        }
    }
    // Searches downward for the nearest child with z no greater than the widget's; if there is
    // none, the widget becomes the bottom child.
    for (Ovek::DLinkedBase* below = at->Prev(); below != head; below = below->Prev()) {
        if (Membership::FromLink(below)->mZOrder <= z) {
            widgetLink->LinkAfter(below);
            return;
        }
    }
    widgetLink->LinkAfter(head);
}

// Puts the widget on top of its z level and takes a reference to it. No other container may hold
// it, as its parent and manager are overwritten here. Without a manager the rest waits until this
// container gets one and AddedToManager passes it down.
void WidgetContainer::AddWidget(Widget* widget)
{
    InsertOrdered(widget, mChildren.Head());
    intrusive_ptr_add_ref(widget);
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager == nullptr)
        return;
    widget->AddedToManager(mManager);
    widget->MarkDirtyFullSelf();
    mManager->RehupMouse();
}

void WidgetContainer::TellWalks(Widget* child)
{
    for (ChildWalk* walk = mIteration; walk != nullptr; walk = walk->Outer())
        walk->ChildRemoved(child);
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    // A widget held by another container is not ours to unlink.
    if (widget == nullptr || widget->mParent != this)
        return;
    // Active walks are told first, while the links and mParent are intact. mParent is then cleared
    // before the reference is released, so that if the release destroys the widget, its destructor
    // finds no parent and does not call back here.
    TellWalks(widget);
    widget->mParent = nullptr;
    DetachFromManager(widget);
    Membership::LinkOf(widget)->Unlink();
    intrusive_ptr_release(widget);
}

// Takes a whole subtree off its manager, children before their parent. RemovedFromManager walks
// the children as well, so an override of it can run more than once for a single removal.
void WidgetContainer::DetachFromManager(Widget* widget)
{
    WidgetManager* manager = widget->mManager;
    if (manager == nullptr)
        return;
    if (manager->mCaptureWidget == widget)
        manager->mCaptureWidget = nullptr;
    widget->MarkDirtySelf();
    for (ChildWalk walk(*widget); Widget* child = walk.Current(); walk.Advance()) {
        // Holds the child through the calls, since a hook may remove it and drop the container's
        // reference.
        WidgetPtr keep(child);
        DetachFromManager(child);
    }
    manager->DisableWidget(widget);
    widget->RemovedFromManager(manager);
    // Cleared last, so the hooks above can still reach the manager through the widget.
    widget->mManager = nullptr;
}

// True for direct children only, not for deeper descendants.
bool WidgetContainer::HasWidget(const Widget* widget) const
{
    return widget != nullptr && widget->mParent == this;
}

void WidgetContainer::DisableWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool passedOn, bool recursive)
{
    while (Widget* child = BottomChild()) {
        // RemoveWidget gives up the container's reference, and the child is still needed for the
        // recursion.
        WidgetPtr keep(child);
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(passedOn, true);
    }
}

void WidgetContainer::SetFocus(Widget*) {}

// Visits the tree bottom to top, each child before its own children, and the first of the two met
// is the lower one. A parent is therefore below its descendants, and `a` equal to `b` yields true.
// If neither is found, `decided` stays false and so does the result.
bool WidgetContainer::IsBelowWalk(const Widget* a, const Widget* b, bool& decided)
{
    for (Widget& child : mChildren) {
        if (&child == a || &child == b) {
            decided = true;
            return &child == a;
        }
        bool below = child.IsBelowWalk(a, b, decided);
        if (decided)
            return below;
    }
    return false;
}

bool WidgetContainer::IsBelow(const Widget* a, const Widget* b)
{
    bool decided = false;
    return IsBelowWalk(a, b, decided);
}

// Sets the flags of the container and its direct children, without going deeper or checking
// overlaps.
void WidgetContainer::MarkAllDirty()
{
    mDirty = true;
    for (Widget& child : mChildren)
        child.mDirty = true;
}

// Takes a child out of the order only: unlike RemoveWidget it keeps the parent, manager and
// reference, so Reinsert must follow.
void WidgetContainer::Unhook(Widget* child)
{
    TellWalks(child);
    Membership::LinkOf(child)->Unlink();
}

void WidgetContainer::Reinsert(Widget* child, Widget* start)
{
    InsertOrdered(child, start != nullptr ? Membership::LinkOf(start) : mChildren.Head());
    child->OrderChanged();
}

void WidgetContainer::BringToFront(Widget* child)
{
    if (child == TopChild())
        return;
    Unhook(child);
    Reinsert(child, nullptr);
}

// Unhooks first so that BottomChild names another child. The child goes to the back of its own z
// level, not below children of lower z.
void WidgetContainer::BringToBack(Widget* child)
{
    Unhook(child);
    Reinsert(child, BottomChild());
}

void WidgetContainer::PutBehind(Widget* child, Widget* other)
{
    Unhook(child);
    Reinsert(child, other);
}

void WidgetContainer::PutInFront(Widget* child, Widget* other)
{
    Unhook(child);
    // With `other` on top, ChildAbove gives null, and Reinsert then searches from the top. The z
    // order still decides in the end.
    Reinsert(child, ChildAbove(other));
}

// Adds up the positions to the root: a child at (5, 5) in a parent at (100, 50) is at (105, 55).
TPoint<int> WidgetContainer::GetAbsPos() const
{
    TPoint<int> position(mX, mY);
    if (mParent != nullptr) {
        TPoint<int> parent = mParent->GetAbsPos();
        position.x += parent.x;
        position.y += parent.y;
    }
    return position;
}

void WidgetContainer::MarkDirty(Widget* child)
{
    // This test also ends the recursion with MarkOverlapping and MarkDirtyFull: each child is
    // marked before its neighbours are examined, so no pair can mark each other endlessly.
    if (child->mDirty)
        return;
    mDirty = true;
    child->mDirty = true;
    // Overlaps among children are worked out only in a container without a parent.
    if (mParent != nullptr)
        return;
    // What lies beneath shows through a translucent child, so the lower siblings have to be marked
    // too.
    if (child->mTranslucent) {
        MarkDirtyFull(child);
        return;
    }
    MarkOverlapping(child, ChildAbove(child));
}

// Marks each visible child from `from` upward whose rectangle meets the given child's.
void WidgetContainer::MarkOverlapping(Widget* child, Widget* from)
{
    for (Widget* above = from; above != nullptr; above = ChildAbove(above))
        if (above->mVisible && above->Intersects(*child))
            MarkDirty(above);
}

void WidgetContainer::MarkDirtyFull(Widget* child)
{
    mDirty = true;
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    const TRect<int> shown = Intersection(child->GetRect(), TRect<int>(0, 0, mWidth, mHeight));
    for (Widget* below = ChildBelow(child); below != nullptr; below = ChildBelow(below)) {
        if (!below->mVisible)
            continue;
        // An opaque child that holds both corners of the visible part hides everything lower, so
        // the search stops there. Contains leaves out the right and bottom edges, hence the -1.
        if (!below->mTranslucent && below->Contains(shown.mX, shown.mY) &&
            below->Contains(shown.Right() - 1, shown.Bottom() - 1)) {
            below->MarkDirtySelf();
            break;
        }
        if (below->Intersects(*child))
            MarkDirty(below);
    }
    MarkOverlapping(child, ChildAbove(child));
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (ChildWalk walk(*this); Widget* child = walk.Current(); walk.Advance()) {
        WidgetPtr keep(child);
        // Set before the call, so that the child's hook already finds its manager.
        child->mManager = manager;
        child->AddedToManager(manager);
        child->MarkDirtySelf();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (ChildWalk walk(*this); Widget* child = walk.Current(); walk.Advance()) {
        WidgetPtr keep(child);
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

// Runs the container before its children. The two flag words are restored at the end, so its
// additions and removals reach only its own subtree; isOverModal is not restored, so once the
// modal widget is met, it and everything visited later count as over it.
void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    const ModalFlags saved = flags;
    flags.Apply(mFlagsAdd, mFlagsRemove);
    const uint32_t effective = flags.Effective();
    if (effective & kWidgetMarkDirty)
        mDirty = true;
    if (mManager != nullptr) {
        // Limits Update to once per manager count, even if the widget is raised during a walk and
        // met again at its new place.
        if ((effective & kWidgetUpdate) && mManager->mUpdateCount != mLastManagerUpdate) {
            mLastManagerUpdate = mManager->mUpdateCount;
            Update();
        }
        for (ChildWalk walk(*this); Widget* child = walk.Current(); walk.Advance()) {
            WidgetPtr keep(child);
            // mManager is tested again because an update may have taken this container off its
            // manager.
            if (mManager != nullptr && child == mManager->mModalWidget)
                flags.isOverModal = true;
            child->UpdateAll(flags);
        }
    }
    flags.flags = saved.flags;
    flags.underModalFlags = saved.underModalFlags;
}

void WidgetContainer::UpdateF(float) {}

// Runs the children before the container, the reverse of UpdateAll. Its own flag changes are
// applied after the walk and so bear only on its own UpdateF.
void WidgetContainer::UpdateFAll(ModalFlags& flags, float hundredths)
{
    for (ChildWalk walk(*this); Widget* child = walk.Current(); walk.Advance()) {
        WidgetPtr keep(child);
        if (mManager != nullptr && child == mManager->mModalWidget)
            flags.isOverModal = true;
        child->UpdateFAll(flags, hundredths);
    }
    const ModalFlags saved = flags;
    flags.Apply(mFlagsAdd, mFlagsRemove);
    if (flags.Effective() & kWidgetUpdate)
        UpdateF(hundredths);
    flags.flags = saved.flags;
    flags.underModalFlags = saved.underModalFlags;
}

void WidgetContainer::Draw(Graphics&) {}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics& graphics)
{
    // Overlays deferred at a lower priority have to come out before this container paints, or they
    // would cover it.
    if (mManager != nullptr && mManager->mMinDeferredPriority < mOverlayPriority)
        mManager->FlushDeferredOverlays(mOverlayPriority);
    const ModalFlags saved = flags;
    flags.Apply(mFlagsAdd, mFlagsRemove);
    const uint32_t effective = flags.Effective();
    Graphics own(graphics);
    own.SetTranslation(mX, mY);
    if (mClips && (effective & kWidgetClip))
        own.SetClipRect(GetRect());
    if (effective & kWidgetDraw) {
        // Draw works on a copy, so the children start from `own` as it was set up here.
        Graphics painting(own);
        Draw(painting);
    }
    for (ChildWalk walk(*this); Widget* child = walk.Current() ; walk.Advance()) {
        // Drawing can detach the container, and the modal test below needs the manager.
        if (mManager == nullptr)
            break;
        if (!child->mVisible || child->mManager == nullptr)
            continue;
        WidgetPtr keep(child);
        if (child == mManager->mModalWidget)
            flags.isOverModal = true;
        Graphics childGraphics(own);
        child->DrawAll(flags, childGraphics);
        // Hidden children are skipped above and keep their flag until they are drawn.
        child->mDirty = false;
    }
    flags.flags = saved.flags;
    flags.underModalFlags = saved.underModalFlags;
}

void WidgetContainer::VisitAll()
{
    Visit();
    // A plain iteration that TellWalks does not know of, so Visit must not remove or reorder the
    // children being walked.
    for (Widget& child : mChildren)
        child.VisitAll();
}

void WidgetContainer::Visit() {}

// Searches each child and then its subtree before the next sibling, bottom to top, so with
// duplicate ids the first one met wins. The container's own id is not tested.
Widget* WidgetContainer::FindWidget(int id)
{
    for (Widget& child : mChildren) {
        if (child.mId == id)
            return &child;
        if (Widget* found = child.FindWidget(id))
            return found;
    }
    return nullptr;
}

} // namespace Fendle
