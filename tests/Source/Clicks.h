// Left clicks as the tests give them: on the screen through its widget manager, or on a
// level's objects through its selection manager.
#pragma once

#include "GameObjects/GameObj_SelectionManager.h"
#include "tesk/_fendle/WidgetManagerBase.h"

#include <cstdint>

namespace clicktest {

// Nothing between the steps of a click.
struct NoFrame {
    void operator()() const {}
};

// A left click on the screen: the pointer moves to (x, y), `frame` runs (so what lies under the
// pointer learns of it, as the next frame of the game would tell it), the button goes down and
// up there, and `frame` runs again to play what the click began.
template <class Frame = NoFrame>
void Click(Fendle::WidgetManagerBase& manager, int x, int y, Frame&& frame = {})
{
    manager.MouseMove(x, y);
    frame();
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    frame();
}

// A click on a level's objects with `button`: the pointer stands at (x, y), the button goes
// down and up there; whether the release was taken.
inline bool Click(GameObj_SelectionManager& mouse, float x, float y, int32_t button = 0)
{
    const TVector2<float> at(x, y);
    mouse.SetMousePos(at);
    mouse.MouseDown(at, button);
    return mouse.MouseUp(at, button);
}

} // namespace clicktest
