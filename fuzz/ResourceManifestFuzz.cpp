// libFuzzer target: a resource manifest read into groups and entries, and its groups
// loaded (the files they name are absent, so each entry fails its own way).
#include "tesk/_fendle/ResourceManager.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("resource-manifest", {"properties/resources.xml"});
    if (!folder.Write("properties/resources.xml", data, size))
        return 0;
    Fendle::ResourceManager manager;
    Fendle::ResourceManager::ParseContext context;
    if (!manager.LoadManifest(tesk::vfs::Path("properties/resources.xml"), context))
        return 0;
    for (const char* group : {"Init", "Common", "MainMenu", "Game"}) {
        Fendle::ResourceManager::LoadContext load;
        manager.LoadGroup(nstd::string(group), load);
        manager.ReleaseGroup(nstd::string(group));
    }
    return 0;
}
