// Fendle::Widget: a node of the widget tree with visibility, focus, colours and input hooks.
#pragma once

#include <cstdint>

#include "tesk/_fendle/WidgetContainer.h"
#include "tesk/core/Color.h"
#include "tesk/core/DLinked.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {

// Gives tree nodes their state and a set of overridable input hooks, most of which do nothing in
// the base. Setters that change the look record the new value and then mark the widget dirty,
// which goes through the parent when there is one so that overlapping siblings can be repainted
// too. Changes of visibility or geometry also make the manager look at the mouse again. Without a
// manager the setters still store their values, while focus, cursor and capture requests are
// ignored.
class Widget : public WidgetContainer, public Ovek::DLinked<Widget, 0> {
public:
    // Mouse buttons of the four-argument MouseDown and MouseUp.
    enum : int { kButtonLeft = 0, kButtonRight = 1, kButtonMiddle = 2 };

    explicit Widget(int id = 0);
    ~Widget() override;

    void Update() override;

    virtual void OrderChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const uint8_t* bytes, int count);
    virtual void SetColorsRGB(const uint8_t* bytes, int count);
    // The colour table's size limit: more roles than any widget reads (a button's nine).
    static constexpr int kMaxColors = 16;
    // Indices outside 0..kMaxColors - 1 are ignored.
    virtual void SetColor(int index, const Ovek::Color& color);
    // Returns the fallback only for an index outside the current table; an entry that SetColor
    // added as filler counts as set.
    virtual Ovek::Color GetColorOr(int index, const Ovek::Color& fallback) const;
    virtual const Ovek::Color& GetColor(int index) const;
    virtual bool SetText(const nstd::string& text, int part);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool show);
    virtual void ResizeRect(const TRect<int>& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics& graphics, int priority);
    virtual void DrawOverlay(Graphics& graphics);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(int character);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, int button, int count);
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseUp(int x, int y, int button, int count);
    virtual void MouseUp(int x, int y, int clickCount);
    // Called by the click-count form ahead of the four-argument one.
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y, int dx, int dy);
    virtual void MouseWheel(int steps);
    virtual bool IsPointVisible(int x, int y);
    virtual void MarkDirtySelf();
    virtual void MarkDirtyFullSelf();
    virtual void TakeMouseCapture();
    virtual void DropMouseCapture();
    virtual void LostMouseCapture();
    virtual bool Contains(int x, int y) const;
    virtual TRect<int> GetInsetRect() const;

    // One text block across the widget's width; flags as the graphics context's text flags.
    void DrawLabel(Graphics& graphics, const nstd::string& text, const Ovek::Color& color, int flags);

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    // Kept by GotFocus and LostFocus, so overrides should call the base.
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mShowsFinger = false;
    bool mWantsFocus = false;
    int32_t mId = 0;
    // Grows on demand up to kMaxColors entries; an index past its end reads as opaque black in
    // GetColor.
    tesk::vector<Ovek::Color> mColors;
    int32_t mInsetLeft = 0;
    int32_t mInsetTop = 0;
    int32_t mInsetRight = 0;
    int32_t mInsetBottom = 0;
    // Neighbours in the Tab order, followed by KeyDown. They are plain pointers that hold no
    // reference, so clear them before the widget they name goes away.
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
};

} // namespace Fendle
