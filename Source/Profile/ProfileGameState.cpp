// A player's progress.
#include "Profile/ProfileGameState.h"

#include "Profile/ProfileIO.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>

namespace {

// Keeps one player's progress, with a scene number, scene list and location record for each of the
// story and extra modes. Serialize transfers both modes' data whatever GameMode is, while
// GetLocationState, the index calls and ResetLocation choose by it. GetLevelState goes through
// GetLocationState, so even a lookup can replace a location record. The diary, played cut-scenes
// and guide number are shared by both modes.
const nstd::string kEmpty;

bool SerializeAnim(VFS::IOArchive& ar, DiaryPageRecord::Anim& anim)
{
    VFS::SerializeAttr(ar, "id", anim.id, kEmpty);
    VFS::SerializeAttr(ar, "time", anim.time, 0.0f);
    // Always true, so an entry without an id does not end the list in SerializeRecordItems.
    return true;
}

// A page without an id keeps its place and does not end the diary: the pages after it
// are transferred as well.
bool SerializePage(VFS::IOArchive& ar, DiaryPageRecord& page)
{
    page.Serialize(ar);
    return true;
}

// A location section; a missing one leaves the record as it is.
void SerializeLocation(VFS::IOArchive& ar, const char* name, LocationState& location)
{
    if (ar.enterSection(name))
        location.Serialize(ar);
    // Called after a failed enterSection too, the same pairing as in ProfileIO.
    ar.leaveSection();
}

} // namespace

bool DiaryPageRecord::Serialize(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "id", id, kEmpty);
    if (id.empty())
        return false;
    if (ar.isSaving()) {
        ProfileIO::SaveOptionalRecords(ar, "Animas", "anim", Animas, SerializeAnim);
        return true;
    }
    ProfileIO::ReadOptionalSections(ar, [this](VFS::IOArchive& a, const nstd::string& name) {
        if (name != "Animas")
            return false;
        ProfileIO::SerializeRecordItems(a, "anim", Animas, SerializeAnim);
        return true;
    });
    return true;
}

void ProfileGameState::Serialize(VFS::IOArchive& ar)
{
    // These six tags are read by position, not by name, so their order is part of the file format.
    // When only three are left in the section, GuideListNum and both scene numbers keep their
    // values.
    ProfileIO::SerializeTag(ar, "ExtraPlayIsEnabled", ExtraPlayIsEnabled);
    ProfileIO::SerializeTag(ar, "Difficulty", Difficulty);
    ProfileIO::SerializeTag(ar, "AutoHideBeltpack", AutoHideBeltpack);
    ProfileIO::SerializeTag(ar, "GuideListNum", GuideListNum);
    ProfileIO::SerializeTag(ar, "StandartScene", StandartScene);
    ProfileIO::SerializeTag(ar, "ExtraScene", ExtraScene);
    SerializeLocation(ar, "StandartLocation", StandartLocation);
    SerializeLocation(ar, "ExtraLocation", ExtraLocation);
    ProfileIO::SerializeRecords(ar, "DiaryPages", "Page", DiaryPages, SerializePage);
    ProfileIO::SerializeValues(ar, "Parallax", "PlayedParallaxes", PlayedParallaxes);
    ProfileIO::SerializeValues(ar, "StandartScenes", "Scene", StandartScenes);
    ProfileIO::SerializeValues(ar, "ExtrScenes", "Scene", ExtrScenes);
}

LocationState* ProfileGameState::GetLocationState(const nstd::string& locationName)
{
    LocationState* record = nullptr;
    switch (GameMode) {
    case kModeNone:
        // The fresh record goes into the story slot, so a call in mode 0 drops the story location
        // held there.
        StandartLocation = LocationState(locationName);
        return &StandartLocation;
    case kModeStory:
        record = &StandartLocation;
        break;
    case kModeExtra:
        record = &ExtraLocation;
        break;
    default:
        return nullptr;
    }
    // Each mode holds one location: asking for B while the record is A's discards A's progress,
    // and asking for A again starts it fresh.
    if (record->name != locationName)
        *record = LocationState(locationName);
    return record;
}

LevelState* ProfileGameState::GetLevelState(const nstd::string& locationName, const nstd::string& levelName)
{
    LocationState* location = GetLocationState(locationName);
    if (!location) {
        TESK_LOG << " UNEXPECTED ASSERT " << '\n';
        if (tesk::gDeveloperMode)
            TESK_MSGBOX("no location record in game mode " << GameMode << '\n');
        return nullptr;
    }
    return &location->GetLevelState(levelName);
}

void ProfileGameState::SetLocationIndex(int index)
{
    if (GameMode == kModeStory)
        StandartScene = index;
    else if (GameMode == kModeExtra)
        ExtraScene = index;
}

// In mode 0 this gives ExtraScene, while SetLocationIndex stores nothing there.
int ProfileGameState::GetLocationIndex() const { return GameMode == kModeStory ? StandartScene : ExtraScene; }

void ProfileGameState::ResetLocation(const nstd::string& locationName)
{
    if (GameMode != kModeStory && GameMode != kModeExtra)
        return;
    const bool story = GameMode == kModeStory;
    LocationState& record = story ? StandartLocation : ExtraLocation;
    tesk::vector<nstd::string>& scenes = story ? StandartScenes : ExtrScenes;
    record = LocationState(locationName);
    const auto found = std::find(scenes.begin(), scenes.end(), locationName);
    // Erasing end() is undefined, and a location missing from the list is no error.
    if (found != scenes.end())
        scenes.erase(found);
    PlayedParallaxes.clear();
    DiaryPages.clear();
    GuideListNum = 0;
}

void ProfileGameState::ResetStory()
{
    StandartScene = 0;
    StandartScenes.clear();
    StandartLocation = LocationState();
}

void ProfileGameState::ResetExtra()
{
    ExtraScene = 0;
    ExtrScenes.clear();
    ExtraLocation = LocationState();
}

void ProfileGameState::ResetAll()
{
    PlayedParallaxes.clear();
    GameMode = kModeNone;
    ExtraPlayIsEnabled = false;
    Difficulty = -1;
    AutoHideBeltpack = true;
    GuideListNum = 0;
    // These two clear each mode's number, list and location, so a new field kept per mode belongs
    // in them.
    ResetStory();
    ResetExtra();
}
