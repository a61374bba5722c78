// The saved state of one game object.
#include "Profile/ObjectState.h"

#include "Profile/ProfileIO.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Moves one game object's record between memory and an archive, with shared code for the
// attributes and separate code per direction for the child sections. Serialize transfers the id
// and leading attributes first; only a record with an id goes on to SerializeLook and then to
// SaveSections or, through ProfileIO::ReadOptionalSections, to ReadSection. Lists without items
// are not written. Reset works apart from the archive.
const nstd::string kEmpty;

// The numbers are the element's own text.
void ReadKeyCircles(VFS::IOArchive& ar, tesk::vector<int>& circles)
{
    // Text that fails partway must not leave half a list behind, so either failure empties it.
    if (!ar.enterTag() || !VFS::SerializeValue(ar.values(), circles))
        circles.clear();
}

// Colour channels keep to 0..255 whatever a file holds.
void ClampChannel(int& channel) { channel = channel < 0 ? 0 : (channel > 255 ? 255 : channel); }

} // namespace

void ObjectState::Reset()
{
    // These values match the member initialisers and the defaults passed to SerializeAttr, so a
    // change to one belongs in all three places. save_pos stays too.
    state = 0;
    drag_progress = 0.0f;
    isStatic = false;
    angle = 0.0f;
    scaleX = 1.0f;
    scaleY = 1.0f;
    colorR = colorG = colorB = colorA = 255;
    LinkDelay = 0.0f;
    KeyIsOpened = false;
}

bool ObjectState::Serialize(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "id", id, kEmpty);
    const bool hasId = !id.empty();
    VFS::SerializeAttr(ar, "state", state, 0);
    VFS::SerializeAttr(ar, "static", isStatic, false);
    VFS::SerializeAttr(ar, "angle", angle, 0.0f);
    VFS::SerializeAttr(ar, "drag_progress", drag_progress, 0.0f);
    VFS::SerializeAttr(ar, "KeyIsOpened", KeyIsOpened, false);
    VFS::SerializeAttr(ar, "CapturedObjName", CapturedObjName, kEmpty);
    if (!hasId)
        return false;
    SerializeLook(ar);
    if (ar.isSaving())
        SaveSections(ar);
    else
        ProfileIO::ReadOptionalSections(ar, [this](VFS::IOArchive& a, const nstd::string& name) { return ReadSection(a, name); });
    // True even when a section was unknown or broke off: only a missing id fails the record.
    return true;
}

void ObjectState::SerializeLook(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "Scale.x", scaleX, 1.0f);
    VFS::SerializeAttr(ar, "Scale.y", scaleY, 1.0f);
    VFS::SerializeAttr(ar, "Color.r", colorR, 255);
    VFS::SerializeAttr(ar, "Color.g", colorG, 255);
    VFS::SerializeAttr(ar, "Color.b", colorB, 255);
    VFS::SerializeAttr(ar, "Color.a", colorA, 255);
    if (ar.isLoading()) {
        // Only loaded values are clamped: 300 becomes 255 and -20 becomes 0.
        for (int* channel : {&colorR, &colorG, &colorB, &colorA})
            ClampChannel(*channel);
    }
    VFS::SerializeAttr(ar, "LinkDelay", LinkDelay, 0.0f);
    VFS::SerializeAttr(ar, "save_pos", save_pos, false);
    // On loading this tests the flag read one line above, so the order matters. When it is false,
    // x, y and z keep what the object held.
    if (save_pos) {
        VFS::SerializeAttr(ar, "x", x, 0.0f);
        VFS::SerializeAttr(ar, "y", y, 0.0f);
        VFS::SerializeAttr(ar, "z", z, 0.0f);
    }
}

void ObjectState::SaveSections(VFS::IOArchive& ar)
{
    using ProfileIO::SaveOptionalRecords;
    using ProfileIO::SaveOptionalValues;
    const SavedEvents::Item item;
    SaveOptionalValues(ar, "AppliedObjs", "AppliedObj", AppliedObjs);
    SaveOptionalValues(ar, "ME_AppliedObjs", "AppliedObj", ME_AppliedObjs);
    SaveOptionalValues(ar, "JigsawPuzzleObjs", "JigsawPuzzleObj", JigsawPuzzleObjs);
    SaveOptionalRecords(ar, "Neighboors", "Neighboor", Neighboors, item);
    // All the numbers share one element's text, with no size and no child per number, so this list
    // bypasses the ProfileIO helpers.
    if (!KeyCircles.empty()) {
        ar.enterTag("KeyCircles");
        VFS::SerializeValue(ar.values(), KeyCircles);
    }
    SaveOptionalRecords(ar, "Animas", "Anima", Animas, item);
    SaveOptionalRecords(ar, "Links", "Link", Links, item);
    SaveOptionalRecords(ar, "GE_ChangeStates", "State", GE_ChangeStates, item);
    SaveOptionalRecords(ar, "GE_SetDones", "State", GE_SetDones, item);
    SaveOptionalRecords(ar, "GE_Animas", "Anima", GE_Animas, item);
    SaveOptionalRecords(ar, "GE_Decaptures", "Decapture", GE_Decaptures, item);
    SaveOptionalRecords(ar, "DelayedSounds", "Sound", DelayedSounds, item);
    SaveOptionalRecords(ar, "LoopedSounds", "Sound", LoopedSounds, item);
}

// The archive stands in the child section of that name.
bool ObjectState::ReadSection(VFS::IOArchive& ar, const nstd::string& name)
{
    using ProfileIO::SerializeRecordItems;
    using ProfileIO::SerializeValueItems;
    const SavedEvents::Item item;
    // Each section and item name must equal the pair in SaveSections. A list added only there
    // would get false here, which ends the walk and leaves the later sections unread.
    if (name == "AppliedObjs")
        SerializeValueItems(ar, "AppliedObj", AppliedObjs);
    else if (name == "ME_AppliedObjs")
        SerializeValueItems(ar, "AppliedObj", ME_AppliedObjs);
    else if (name == "JigsawPuzzleObjs")
        SerializeValueItems(ar, "JigsawPuzzleObj", JigsawPuzzleObjs);
    else if (name == "Neighboors")
        SerializeRecordItems(ar, "Neighboor", Neighboors, item);
    else if (name == "KeyCircles")
        ReadKeyCircles(ar, KeyCircles);
    else if (name == "Animas")
        SerializeRecordItems(ar, "Anima", Animas, item);
    else if (name == "Links")
        SerializeRecordItems(ar, "Link", Links, item);
    else if (name == "GE_ChangeStates")
        SerializeRecordItems(ar, "State", GE_ChangeStates, item);
    else if (name == "GE_SetDones")
        SerializeRecordItems(ar, "State", GE_SetDones, item);
    else if (name == "GE_Animas")
        SerializeRecordItems(ar, "Anima", GE_Animas, item);
    else if (name == "GE_Decaptures")
        SerializeRecordItems(ar, "Decapture", GE_Decaptures, item);
    else if (name == "DelayedSounds")
        SerializeRecordItems(ar, "Sound", DelayedSounds, item);
    else if (name == "LoopedSounds")
        SerializeRecordItems(ar, "Sound", LoopedSounds, item);
    else
        return false;
    // Tells that the name is known, not that each item was read: a broken item ends only its own
    // list.
    return true;
}
