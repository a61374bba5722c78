// DiarySheet: one sheet of the open diary, carrying a page for each side, lying flat on one
// half of the book or turning over to the other with a perspective lift.
#pragma once

#include "Game/Diary/DiaryPage.h"
#include "Gui/BaseAnimaSoundable.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

class DiarySheet : public Ovek::SGxUserNode, public BaseAnimaSoundable {
public:
    static constexpr float kTurnSeconds = 0.6f;
    // How far the outer edge of a standing sheet rises, in pixels.
    static constexpr float kLift = 80.0f;
    static constexpr const char* kLeafState = "OnLeaf";

    DiarySheet(const Fendle::TRect<int>& bookRect, int index);

    // Direction -1 needs a left-side page and the sheet flat on the right, +1 a right-side
    // page and the sheet flat on the left; any other value is accepted.
    bool StartTurn(int direction, float delay);
    // One step of the turn (the diary steps its sheets while it is busy).
    void Step(float seconds);

    // The diary steps the sheets itself; the draw walk's call does nothing, so that a frame
    // drawn before the diary's update cannot end a turn that has not begun.
    void update(float) override {}
    bool isVisible() override { return mVisible; }
    void getOffset(Vector3& offset) override;
    void render(tesk::Render& renderer, const Ovek::SGxContext& context) override;

    // The seconds the page scenes advance by in the next drawing.
    void SetFrameSeconds(float seconds) { mFrameSeconds = seconds; }
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    void SetPosition(float position) { mPosition = position; }
    float Position() const { return mPosition; }
    int Direction() const { return mDirection; }
    float Delay() const { return mDelay; }
    float Elapsed() const { return mElapsed; }
    float Index() const { return mIndex; }
    Page* LeftPage() const { return mLeft.get(); }
    Page* RightPage() const { return mRight.get(); }
    void SetLeftPage(Page* page) { mLeft = page; }
    void SetRightPage(Page* page) { mRight = page; }
    const Fendle::TRect<int>& Rect() const { return mRect; }

    // The four corners (top-left, bottom-left, bottom-right, top-right) of the page in
    // turn at this position, in the diary's coordinates.
    void TurnQuad(float position, TVector2<float> corners[4]) const;

private:
    Fendle::TRect<int> mRect;
    float mHalfWidth;
    float mHeight;
    float mIndex;
    bool mVisible = false;
    int mDirection = 0;
    float mPosition = -1.0f;
    float mElapsed = 0.0f;
    float mDuration = kTurnSeconds;
    float mDelay = 0.0f;
    float mFrameSeconds = 0.0f;
    PagePtr mLeft;
    PagePtr mRight;
};

using DiarySheetPtr = boost::intrusive_ptr<DiarySheet>;
