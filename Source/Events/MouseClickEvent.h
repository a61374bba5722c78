// The announcement every input widget of the play makes before it acts on a press or a
// release: a GameEvent_MouseClick that any listener may take by clearing its proceed flag;
// and the report a level or a close-up makes of what a release did (GameEvent_OnMouseUp).
#pragma once

#include "Events/GameEventRecords.h"
#include "tesk/core/Generator.h"

// Raises the click (x, y in the coordinates the listeners expect, button 0 left, 1 right,
// 2 middle) and answers whether the widget may still act on it.
inline bool AnnounceMouseClick(bool down, int x, int y, int button, int clicks)
{
    GameEvent_MouseClick click;
    click.proceed = true;
    click.down = down;
    click.x = x;
    click.y = y;
    click.button = button;
    click.clicks = clicks;
    return Ovek::Generator<GameEvent_MouseClick>::Raise(click).proceed;
}

// Reports what a release at (x, y) in a level or close-up did: `handled` when it acted on a
// game object (the missed-click penalty counts the others).
inline void ReportMouseUp(int x, int y, int button, bool handled)
{
    GameEvent_OnMouseUp outcome;
    outcome.x = x;
    outcome.y = y;
    outcome.button = button;
    outcome.handled = handled;
    Ovek::GenerateEvent(outcome);
}
