// The location's string table for the belt's tooltips.
#include "InGame/Belt/BeltLocationStrings.h"

#include "Events/GameHost.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"

// Walks from the game host through its structure to the location's description and lends out the
// table that the description keeps.
const StringTable* BeltLocationStrings(const nstd::string& locationName)
{
    GameHost* app = GetGameHost();
    const LocationDesc* location = app ? app->Structure().FindLocation(locationName) : nullptr;
    return location ? location->strings.get() : nullptr;
}
