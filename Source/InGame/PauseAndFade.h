// PauseAndFade: the pause overlay of the in-game screen: while the game menu pauses the play
// it darkens the screen and takes every click.
#pragma once

#include "Events/GameEventRecords.h"
#include "Gui/WidgetFade.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/Subscriber.h"

class PauseAndFade : public Fendle::Widget, public Ovek::Subscriber<GameEvent_OnPause> {
public:
    // The darkness the overlay fades to while paused, and the fade's length.
    static constexpr int kPausedAlpha = 150;
    static constexpr float kFadeSeconds = 1.0f;

    PauseAndFade();
    ~PauseAndFade() override;

    void OnEvent(GameEvent_OnPause& payload) override { OnPause(payload); }
    // Only pauses of the game menu (source 0) count.
    void OnPause(const GameEvent_OnPause& payload);

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void RemovedFromManager(Fendle::WidgetManager* manager) override;
    // From a pause until the next resume.
    bool IsPointVisible(int x, int y) override;

    bool IsPaused() const { return mPaused; }
    WidgetFade& Fade() { return mFade; }

private:
    WidgetFade mFade;
    bool mPaused = false;
};
