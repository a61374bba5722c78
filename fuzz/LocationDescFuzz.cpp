// libFuzzer target: a location's description ("Location.xml") and the string table it names.
#include "Settings/LocationDesc.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the folder is set up on the first input alone; later inputs only replace the
    // file's contents.
    static const fuzzinput::DataFolder folder("location-desc", {"locations/shore/Location.xml"});
    if (!folder.Write("locations/shore/Location.xml", data, size))
        return 0;
    LocationDesc desc;
    if (desc.Load(tesk::vfs::Path("./locations/"), nstd::string("shore"))) {
        // Reached only when Load succeeds; a description without ambient lists skips the loop.
        for (AmbientList& list : desc.ambientLists) {
            list.NextIndex();
            list.Contains(nstd::string("music\\a.ogg"));
        }
    }
    return 0;
}
