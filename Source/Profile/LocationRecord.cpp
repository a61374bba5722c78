// The saved record of a location in the current player's profile.
#include "Profile/LocationRecord.h"

#include "Profile/ProfileManager.h"

LocationState* LocationRecord(const nstd::string& locationName)
{
    ProfileManager* profiles = GetProfileManager();
    if (!profiles)
        return nullptr;
    return profiles->GetCurrentProfileForWrite().gameState.GetLocationState(locationName);
}
