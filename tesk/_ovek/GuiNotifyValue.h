// Ovek::Gui::NotifyValue: the typed value that check boxes send and answer in notifications.
#pragma once

namespace Ovek::Gui {

struct NotifyValue
{
    // Type tags of the value.
    enum : int {
        kInt = 3,
        kIntPointer = 4,
        kIntPointerAlt = 5,
        kBool = 6,
        kBoolPointer = 7,
        kBoolPointerAlt = 8,
    };
    // Notification kinds: read the value, set the value.
    enum : int { kGet = 0, kSet = 1 };

    int tag = kBool;
    union {
        int intValue;
        int* intPointer;
        bool boolValue;
        bool* boolPointer;
    };
};

} // namespace Ovek::Gui
