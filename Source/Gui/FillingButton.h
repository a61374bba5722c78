// FillingButton: a button that fills over time and can be used only when full (the hint and
// skip buttons); using it empties it and starts a refill timer.
#pragma once

#include "Gui/GuiNodeButton.h"

class FillingButton : public GuiNodeButton, public Ovek::Subscriber<GameEvent_Button> {
public:
    explicit FillingButton(Gui_ButtonParent* owner);

    void UpdateF(float hundredths) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    using GuiNodeButton::MouseDown;
    using GuiNodeButton::MouseUp;
    void ReadExtra(VFS::IOArchive& archive) override;

    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& payload) override { OnButton(payload); }
    void OnButton(const GameEvent_Button& payload);

    // Keeps the filled fraction while the period changes.
    void SetFillTime(float seconds);
    void SetPercent(float percent);
    float GetPercent();
    // Shows the filling through the "Filling" animations, and "Full" when it is full.
    void UpdateFillAnimation();

    void SetSpeed(float speed) { mSpeed = speed; }
    bool IsFull() const { return mFull; }
    bool IsReady() const { return mReady; }
    float Filled() const { return mFilled; }
    float Period() const { return mPeriod; }

private:
    void StepTimer(float seconds);

    bool mFull = false;
    bool mReady = false;
    float mFilled = 0.0f;
    float mPeriod = 0.1f;
    float mReadyClock = 0.0f;
    float mReadyTime = 0.2f;
    float mSpeed = 1.0f;
    struct {
        bool active = false;
        float elapsed = 0.0f;
        float length = 0.0f;
    } mRefill;
};
