// The pause overlay: its fade follows the game menu's pauses.
#include "InGame/PauseAndFade.h"

#include "Events/Screen.h"
#include "tesk/core/Generator.h"

// Listens for pause events from construction to destruction and turns those of the game menu into
// a fade of one full-screen cover, held as a child widget. Pausing raises the overlay above its
// siblings before the fade in starts, and while the fader counts as fading in, every point belongs
// to the overlay. Joining or leaving a widget manager resets the fade.
PauseAndFade::PauseAndFade()
{
    // Held by value: the widget tree's pointers must never delete it.
    intrusive_ptr_add_ref(&mFade);
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mFade.Setup(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, kPausedAlpha), kFadeSeconds);
    Ovek::Generator<GameEvent_OnPause>::Instance().Subscribe(this, 0);
}

PauseAndFade::~PauseAndFade()
{
    UnsubscribeAll();
    RemoveAllWidgets(false, false);
}

void PauseAndFade::OnPause(const GameEvent_OnPause& payload)
{
    if (payload.source != 0)
        return;
    if (payload.paused) {
        if (mParent)
            mParent->BringToFront(this);
        mFade.Fader().FadeIn();
    } else {
        mFade.Fader().FadeOut();
    }
    mPaused = payload.paused;
}

void PauseAndFade::AddedToManager(Fendle::WidgetManager* manager)
{
    Fendle::Widget::AddedToManager(manager);
    mFade.Fader().Reset();
    // The cover may still be a child from an earlier joining.
    if (!HasWidget(&mFade))
        AddWidget(&mFade);
}

void PauseAndFade::RemovedFromManager(Fendle::WidgetManager* manager)
{
    Fendle::Widget::RemovedFromManager(manager);
    mFade.Fader().Reset();
}

bool PauseAndFade::IsPointVisible(int, int) { return mFade.Fader().IsFadingIn(); }
