// libFuzzer target: a level's content file ("gameobjects.xml") read by a level board, which
// is then finished, shown, clicked and updated: content never crashes the level.
#include "tesk/_fendle/WidgetManager.h"

#include "DataFolderFuzz.h"
#include "LevelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file is there before the folder is mounted: a mounted folder lists its files once.
    static const fuzzinput::DataFolder folder("level-content", {"locations/fuzz/lvl/gameobjects.xml"});
    if (!folder.Write("locations/fuzz/lvl/gameobjects.xml", data, size))
        return 0;
    fuzzinput::FuzzLocation location("fuzz", "locations\\fuzz\\");
    LevelDesc desc;
    desc.path = "lvl";
    desc.popup = (size % 2) == 1;
    Level_BoardPtr level = fuzzinput::FinishedLevel(location, desc);
    Fendle::WidgetManager manager;
    manager.AddWidget(level.get());
    level->SetActive(true, true);
    for (int i = 0; i < 3; ++i) {
        level->UpdateLevel(0.1f);
        level->OnGameUpdate(0.1f);
        level->MouseDown(100 * i + 50, 100 * i + 50, 0, 1);
        level->MouseDrag(100 * i + 60, 100 * i + 40, 10, -10);
        level->MouseUp(100 * i + 60, 100 * i + 40, 0, 1);
    }
    level->SetActive(false, true);
    manager.RemoveWidget(level.get());
    return 0;
}
