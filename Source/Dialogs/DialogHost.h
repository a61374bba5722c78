// DialogHost: what the dialog manager asks of the board that owns it.
#pragma once

#include "tesk/core/TPoint.h"

class DialogHost {
public:
    // Whether a dialog may start now (not while the diary is open or the location blocks play).
    virtual bool IsPlayActive() = 0;
    // The cursor in logical screen coordinates, for the answers of a choice dialog.
    virtual Fendle::TPoint<int> GetCursorPos() = 0;

protected:
    ~DialogHost() = default;
};
