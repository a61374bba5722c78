// libFuzzer target: the ".url" shortcut reader. The input is a shortcut file of the data,
// opened as the game opens its links; the link it names goes to a recording opener, never
// to the host.
#include "tesk/core/FileOpenMe.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("shortcut", {"links/fuzz.url"});
    static const bool handler = (tesk::SetShellOpenHandler([](const char* link) { return link[0] != '\0' ? 42 : 2; }), true);
    if (!handler || !folder.Write("links/fuzz.url", data, size))
        return 0;
    tesk::FileOpenMe("links/fuzz.url", tesk::kOpenMeResolve | tesk::kOpenMeQuiet);
    return 0;
}
