// libFuzzer target: a scene file or a game object's scene (".obj.xml") read into a node
// tree, as the game loads hints, pages and held objects.
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("scene-file", {"objs/Fuzz/fuzz.obj.xml"});
    if (!folder.Write("objs/Fuzz/fuzz.obj.xml", data, size))
        return 0;
    Ovek::SGxNodePtr scene;
    Ovek::LoadSGxFile(scene, tesk::vfs::Path("objs/Fuzz/fuzz.obj.xml"), nullptr);
    return 0;
}
