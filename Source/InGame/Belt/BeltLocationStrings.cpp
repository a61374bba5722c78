// The location's string table for the belt's tooltips.
#include "InGame/Belt/BeltLocationStrings.h"

#include "GameApp.h"
#include "Settings/LocationDesc.h"
#include "Settings/GameStructure.h"

const StringTable* BeltLocationStrings(const nstd::string& locationName)
{
    GameApp* app = GetGameApp();
    const LocationDesc* location = app ? app->Structure().FindLocation(locationName) : nullptr;
    return location ? location->strings.get() : nullptr;
}
