// CMovingWidget: a widget that slides between a shown and a hidden position with a smooth
// start and stop, and that can hide itself while the mouse is away from it (auto-hide).
#pragma once

#include "tesk/_fendle/Widget.h"
#include "tesk/core/TPoint.h"

class CMovingWidget : public Fendle::Widget {
public:
    enum State : int { kShown = 1, kHidden = 2, kMovingOut = 3, kMovingIn = 4 };

    using Fendle::Widget::Widget;

    // Added after the widget's own operations: the owner may react to the switch.
    virtual void SetAutoHide(bool on);

    // The slide time is taken only when above 0; the hide delay is kept as given.
    void Setup(Fendle::TPoint<int> shown, Fendle::TPoint<int> hidden, float slideTime, float hideDelay);
    // Keeps the widget out (or brings it out) for the rest of the slide plus the hide delay.
    void KeepShown();
    void StartSlide(bool hide);
    // One step of dt seconds with the owner's two reasons to stay out: the first holds the
    // keep-shown timer up, the second only keeps the widget out while it is set.
    void Step(float dt, bool keepOutFirst, bool keepOutSecond);

    bool IsPointVisible(int x, int y) override;

    bool IsAutoHide() const { return mAutoHide; }
    // True in the update in which auto-hide asked the widget to hide.
    bool IsHidingRequested() const { return mHidingRequested; }
    int GetState() const { return mState; }
    float GetSlideTimer() const { return mSlideTimer; }
    float GetSlideTime() const { return mSlideTime; }
    float GetHideDelay() const { return mHideDelay; }
    float GetKeepShownTimer() const { return mKeepShownTimer; }

    // While frozen the widget keeps its place and makes no auto-hide decision.
    bool frozen = false;

private:
    // Whether the widget manager's last mouse position lies on the widget by its point test.
    bool MouseOnWidget();

    bool mHidingRequested = false;
    bool mAutoHide = false;
    float mSlideTimer = 0.0f;
    float mSlideTime = 0.0f;
    float mGraceTimer = 0.0f;
    float mKeepShownTimer = 0.0f;
    float mHideDelay = 0.0f;
    int mState = 0;
    Fendle::TPoint<int> mShown;
    Fendle::TPoint<int> mHidden;
};
