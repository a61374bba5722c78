// tesk::Cursor: a mouse pointer object, shown by the system or drawn by the engine; tesk::HideCursor.
#pragma once

#include "tesk/core/GCRefable.h"

namespace tesk {

class Render;

class Cursor : public Ovek::GCRefable {
public:
    // Makes this cursor the visible one.
    virtual void Show() = 0;
    virtual void Hide() { mShown = false; }
    // Only a cursor the engine draws itself is ever drawn or updated.
    virtual void Draw(Render* render, int x, int y);
    virtual void Update(unsigned ms);

    bool IsShown() const { return mShown; }

protected:
    bool mShown = false;
};

// Hides the system's pointer.
void HideCursor();

} // namespace tesk
