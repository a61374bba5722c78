// Selectable: what the mouse can point at, click, drag in place or carry (game objects and
// held belt items).
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {
class Graphics;
}
class GameObj_SelectionManager;
struct SelectionState;

class Selectable {
public:
    // How the mouse moves an object: -1 (the interface's own answer) counts as kClick.
    enum MouseKind : int32_t { kNoKind = -1, kClick = 0, kDragInPlace = 1, kCarried = 2 };

    virtual ~Selectable() = default;

    // The full name ("level.object", or "BeltPack." + the item id); the reference stays
    // valid while the object lives.
    virtual const nstd::string& GetName() const = 0;
    // Leaves the text as it is unless the object has one for this mouse position.
    virtual void GetTooltip(nstd::string& text, TVector2<float> mouse) const;
    virtual int32_t GetCursorId() const { return -1; }
    // Button 0 left, 1 right, 2 middle. While something is carried this is the offer of the
    // carried object: true when taken.
    virtual bool OnClick(GameObj_SelectionManager& manager, int32_t button);
    // Asked at every pick: cheap, without side effects.
    virtual bool IsHit(const SelectionState& state) const = 0;
    // Smaller is nearer to the viewer.
    virtual float GetDepth() const = 0;
    virtual Vector3 GetPos() const { return Vector3(); }
    virtual bool AcceptsItems() const { return true; }
    virtual bool SetCaptured(Selectable* capturer, bool on);
    // The scene node shown at the cursor while carried.
    virtual Ovek::SGxNodePtr GetHeldVisual() { return Ovek::SGxNodePtr(); }
    virtual Fendle::TRect<int32_t> GetRect() const { return Fendle::TRect<int32_t>(-300, -300, 10, 10); }
    // Developer drawing; mode 1 draws enabled objects only.
    virtual void Draw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, int32_t mode);
    // Developer text and the colour to draw it in; the rectangle is where it belongs and is
    // left untouched by objects without text.
    virtual nstd::string GetDebugText(Fendle::TRect<int32_t>& rect, Ovek::Color& colour) const;
    virtual void MouseEnter(GameObj_SelectionManager& manager);
    virtual void MouseLeave(GameObj_SelectionManager& manager, bool quiet);
    // Asked before the object becomes carried; only a true answer carries it.
    virtual bool Select() { return false; }
    virtual void Deselect() {}
    virtual bool CanApply(const nstd::string& carriedName, const SelectionState& state) const;
    // Where the carried object was released: the object that took it, or null.
    virtual void Released(GameObj_SelectionManager& manager, Selectable* target);
    virtual void SetPos(const Vector3& position);
    virtual void DragTo(const SelectionState& state, TVector2<float> delta);
    virtual void BeginDrag(TVector2<float> press, int32_t button);
    virtual int32_t GetMouseKind() const { return kNoKind; }
    virtual nstd::string GetCapturedObjectName() const { return nstd::string(); }

    // The counted object whose life this one shares, so that a holder can keep it alive
    // (the carried object is held this way); null when it has none.
    virtual Ovek::GCRefable* GetLifetime() { return nullptr; }
};
