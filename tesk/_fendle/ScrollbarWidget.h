// Fendle::ScrollbarWidget: a scroll bar with two arrow buttons, a draggable thumb and paging in the track.
#pragma once

#include "tesk/_fendle/ButtonListener.h"
#include "tesk/_fendle/Widget.h"

namespace Fendle {

class ScrollListener;
class ScrollbuttonWidget;

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    // Paging modes while a mouse button is held in the track.
    enum PageMode : int { kPageNone = 0, kPageBack = 1, kPageForward = 2 };

    ScrollbarWidget(int id, ScrollListener* listener);

    using Widget::MouseDown;
    using Widget::MouseUp;

    virtual void SetInvisIfNoScroll(bool invisible);
    virtual void SetMaxValue(float value);
    virtual void SetPageSize(float value);
    virtual void SetValue(float value);
    virtual void SetHorizontal(bool horizontal);
    virtual bool AtBottom();
    virtual void GoToBottom();
    virtual void DrawThumb(Graphics& graphics, int x, int y, int w, int h);
    virtual int GetTrackSize();
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    virtual void ClampValue();
    virtual void SetThumbPosition(int position);
    // -1 before the thumb along the bar's axis, 1 at or after its end, 0 on it.
    virtual int ThumbCompare(int x, int y);

    void Resize(int x, int y, int width, int height) override;
    void Update() override;
    void Draw(Graphics& graphics) override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    void MouseDrag(int x, int y, int dx, int dy) override;

    void ButtonPress(int id) override;
    void ButtonDownTick(int id) override;

    ScrollbuttonWidget* mUpButton = nullptr;
    ScrollbuttonWidget* mDownButton = nullptr;
    bool mInvisIfNoScroll = false;
    float mValue = 0.0f;
    float mMaxValue = 0.0f;
    float mPageSize = 0.0f;
    bool mHorizontal = false;
    bool mPressedOnThumb = false;
    int32_t mThumbDownPos = 0;
    int32_t mDownX = 0;
    int32_t mDownY = 0;
    int32_t mPageMode = kPageNone;
    int32_t mPageTicks = 0;
    int32_t mArrowTicks = 0;
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    ScrollListener* mScrollListener = nullptr;

private:
    void SetDisabledAll(bool disabled);
    void SetVisibleAll(bool visible);
    int UpButtonLength() const;
    // The arrow buttons move the value by 1, toward smaller values for id 0.
    float ArrowStep(int id) const { return id == 0 ? -1.0f : 1.0f; }
};

} // namespace Fendle
