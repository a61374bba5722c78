// The sliding widget: its slide, hide timers and auto-hide decision.
#include "Gui/CMovingWidget.h"

#include "tesk/_fendle/WidgetManager.h"

#include <algorithm>

namespace {

// After auto-hide is switched on, or after a keep-shown request, the widget stays out for
// the rest of its slide plus this margin (seconds).
constexpr float kStayOutMargin = 0.2f;

} // namespace

// Switching on starts a grace time, 0.7 seconds for a slide of 0.5, in which Step hides the widget
// without asking for the mouse unless the keep-shown timer runs. Switching off leaves the timers
// alone.
void CMovingWidget::SetAutoHide(bool on)
{
    mAutoHide = on;
    if (on)
        mGraceTimer = mSlideTime + kStayOutMargin;
}

void CMovingWidget::Setup(Fendle::TPoint<int> shown, Fendle::TPoint<int> hidden, float slideTime, float hideDelay)
{
    mShown = shown;
    mHidden = hidden;
    if (slideTime > 0.0f)
        mSlideTime = slideTime;
    mHideDelay = hideDelay;
    mState = kShown;
}

// mSlideTimer is the time a slide out still needs: at 0.3 with a hide delay of 1 the timer becomes
// 1.5 seconds. Step acts on it only under auto-hide.
void CMovingWidget::KeepShown() { mKeepShownTimer = mSlideTimer + kStayOutMargin + mHideDelay; }

// Only the direction changes; mSlideTimer stays, so a slide turned round midway goes on from where
// it is.
void CMovingWidget::StartSlide(bool hide) { mState = hide ? kMovingIn : kMovingOut; }

bool CMovingWidget::IsPointVisible(int x, int y) { return x >= 0 && x < mWidth && y >= 0 && y < mHeight; }

bool CMovingWidget::MouseOnWidget()
{
    if (mManager == nullptr)
        return false;
    const Fendle::TPoint<int> origin = GetAbsPos();
    return IsPointVisible(mManager->LastMouseX() - origin.x, mManager->LastMouseY() - origin.y);
}

void CMovingWidget::Step(float dt, bool keepOutFirst, bool keepOutSecond)
{
    mHidingRequested = false;

    bool moved = false;
    Fendle::TPoint<int> position;
    if (mState == kMovingIn || mState == kMovingOut) {
        moved = true;
        if (mState == kMovingIn)
            mSlideTimer += dt;
        else
            mSlideTimer -= dt;
        if (mState == kMovingIn && mSlideTimer >= mSlideTime) {
            mSlideTimer = mSlideTime;
            position = mHidden;
            mState = kHidden;
        } else if (mState == kMovingOut && mSlideTimer <= 0.0f) {
            mSlideTimer = 0.0f;
            position = mShown;
            mState = kShown;
        } else {
            const float f = mSlideTime > 0.0f ? mSlideTimer / mSlideTime : 1.0f;
            // Eases both ends: at a quarter of the time, f = 0.25 gives s = 0.15625, so a way of
            // 100 pixels stands at 15.
            const float s = 3.0f * f * f - 2.0f * f * f * f;
            position.x = mShown.x + int(float(mHidden.x - mShown.x) * s);
            position.y = mShown.y + int(float(mHidden.y - mShown.y) * s);
        }
    }

    mGraceTimer = std::max(0.0f, mGraceTimer - dt);
    if (frozen)
        return;

    // While the first reason holds, the timer is kept at the hide delay or above, so the countdown
    // starts only once it ends.
    if (keepOutFirst)
        mKeepShownTimer = std::max(mHideDelay, mKeepShownTimer);
    else if (mKeepShownTimer > 0.0f)
        mKeepShownTimer = std::max(0.0f, mKeepShownTimer - dt);

    // The order decides: keep-shown beats grace, and grace beats the mouse. A resting state
    // becomes a moving one here too; if the direction is unchanged, the next step settles at the
    // same end again.
    if (mAutoHide) {
        if (mKeepShownTimer > 0.0f) {
            mState = kMovingOut;
        } else if (mGraceTimer > 0.0f) {
            mState = kMovingIn;
            mHidingRequested = true;
        } else if (MouseOnWidget() || keepOutSecond) {
            mState = kMovingOut;
        } else {
            mState = kMovingIn;
            mHidingRequested = true;
        }
    }

    if (moved)
        Resize(position.x, position.y, mWidth, mHeight);
}
