// The location's string table for the belt's tooltips.
#include "InGame/Belt/BeltLocationStrings.h"

const StringTable* BeltLocationStrings(const nstd::string&)
{
    // The location descriptions are not read by the game structure yet.
    return nullptr;
}
