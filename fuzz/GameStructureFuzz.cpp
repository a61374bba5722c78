// libFuzzer target: one document offered as the game structure, the settings, the frame
// boxes and a location's description, all read as the loading thread reads them.
#include "Settings/GameStructure.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("game-structure", {"locations/GameStructure.xml", "locations/Settings.xml",
                                                                 "images/gui/boxes/boxes.xml", "locations/shore/Location.xml"});
    for (const char* file : {"locations/GameStructure.xml", "locations/Settings.xml", "images/gui/boxes/boxes.xml",
                             "locations/shore/Location.xml"}) {
        if (!folder.Write(file, data, size))
            return 0;
    }
    GameStructure structure;
    structure.Load(tesk::vfs::Path(GameStructure::kRoot));
    structure.GetBox(nstd::string("frame"));
    return 0;
}
