// libFuzzer target: a hidden-object level's find list ("ISpy.xml") over a small level of
// findable objects: read, arranged, its objects found one by one, updated and saved.
#include "GAME/CISpyObjList.h"
#include "Profile/LevelState.h"
#include "tesk/core/Generator.h"

#include "DataFolderFuzz.h"
#include "LevelFuzz.h"

#include <cstring>

namespace {

// A fixed level meets a fuzzed list: this scene is written as the level's objects, the input as
// its find list, and the list is loaded against the finished level. Finds are then reported by
// calling the list's handler directly, with an update before each one, and the list is saved at
// the end.
constexpr const char* kLevel =
    "<Scene><GameObjects>"
    "<GameObject name=\"candle1\" type=\"SpyObj\"><Collision><CollisionRect center=\"340 235\" wh=\"28 70\"/></Collision></GameObject>"
    "<GameObject name=\"candle2\" type=\"SpyObj\"><Collision><CollisionRect center=\"140 235\" wh=\"28 70\"/></Collision></GameObject>"
    "<GameObject name=\"cup\" type=\"SpyObj\"><Collision><CollisionRect center=\"345 128\" wh=\"36 32\"/></Collision></GameObject>"
    "</GameObjects></Scene>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("find-list", {"locations/shore/Cottage/ISpy.xml",
                                                            "locations/shore/Cottage/gameobjects.xml"});
    // The scene never changes, so one write per process is enough. If it fails, the flag stays
    // false and later runs return at once too.
    static const bool ready = folder.Write("locations/shore/Cottage/gameobjects.xml",
                                           reinterpret_cast<const uint8_t*>(kLevel), std::strlen(kLevel));
    if (!ready || !folder.Write("locations/shore/Cottage/ISpy.xml", data, size))
        return 0;
    fuzzinput::FuzzLocation location("shore", "locations\\shore\\");
    LevelDesc desc;
    desc.path = "Cottage";
    Level_BoardPtr level = fuzzinput::FinishedLevel(location, desc);
    CISpyObjList list;
    list.Load(level.get(), "locations/shore/Cottage/");
    list.ArrangeGroups();
    // "cup" comes between the two candles, and "nothing" matches no object in kLevel, so the
    // handler also gets an unknown name.
    for (const char* name : {"candle1", "cup", "candle2", "nothing"}) {
        list.Update(0.5f);
        GameEvent_CISpyObj_isDone record;
        record.name = name;
        list.OnCISpyObjIsDone(record);
    }
    list.Update(2.0f);
    LevelState state;
    list.Save(state);
    list.StopEffects();
    return 0;
}
