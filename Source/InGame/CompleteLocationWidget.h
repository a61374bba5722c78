// CompleteLocationWidget: the stage-complete overlay: after a location's exit reaction it
// waits, darkens the screen, shows the stage text and the continue text, and reports when
// the player has passed it.
#pragma once

#include "Events/GameEventRecords.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {
class Font;
}

class CompleteLocationWidget : public Fendle::Widget, public Ovek::Subscriber<GameEvent_LocationExit> {
public:
    // A delay above this is cut to it.
    static constexpr float kMaxDelay = 30.0f;
    // Alpha of the backdrop and of the texts once faded in.
    static constexpr int kMaxAlpha = 220;
    // The continue text lies this far below the stage text.
    static constexpr int kContinueOffset = 90;

    CompleteLocationWidget();
    ~CompleteLocationWidget() override;

    void OnEvent(GameEvent_LocationExit& payload) override { OnLocationExit(payload); }
    // Starts the overlay; the overlay listens once per location.
    void OnLocationExit(const GameEvent_LocationExit& payload);
    // The location whose saved record holds the overlay's state; a location saved while its
    // overlay ran starts it again.
    void SetLocation(const nstd::string& locationName);
    // Writes the running overlay into the location's record.
    void Save();
    // Drawn by the in-game board after its fades, so it lies over them.
    void DrawOverlay(Fendle::Graphics& graphics) override;

    void UpdateF(float hundredths) override;
    void MouseDown(int x, int y, int clickCount) override;
    using Fendle::Widget::MouseDown;
    // Takes every click while the overlay runs.
    bool IsPointVisible(int x, int y) override;

    bool IsActive() const { return mActive; }
    bool IsShown() const { return mShown; }
    bool IsFinished() const { return mFinished; }
    float Delay() const { return mDelay; }
    float FadeTimer() const { return mFadeTimer; }
    float HintTimer() const { return mHintTimer; }

private:
    void Start(float delay, bool waitMouseClick, bool showText);

    float mFadeTimer = 0.0f;
    float mFadeTime = 1.0f;
    float mHintTimer = 0.0f;
    float mHintDelay = 1.5f;
    bool mActive = false;
    bool mShown = false;
    bool mFinished = false;
    nstd::string mStageText;
    nstd::string mContinueText;
    Fendle::Font* mStageFont = nullptr;
    Fendle::Font* mContinueFont = nullptr;
    float mDelay = 0.0f;
    bool mWaitMouseClick = true;
    bool mShowText = false;
    nstd::string mLocationName;
};
