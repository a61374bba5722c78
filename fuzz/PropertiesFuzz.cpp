// libFuzzer target: application properties and key bindings read from arbitrary documents.
#include "tesk/core/Debug.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/KbdBinds.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Includes find no file system here; any assertion answers Ignore, so reading goes on.
    tesk::SetPresetMessageBoxAnswer(tesk::kIdIgnore);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml archive(stream, tesk::vfs::Path("properties\\properties.xml"));
    tesk::KbdBinds bindings;
    tesk::AppProps props;
    // A document may switch developer mode off; reports must keep their Ignore button.
    tesk::gDeveloperMode = 1;
    props.Load(archive);
    bindings.OnKey(116, 0);
    props.GetTexts("Localized.en");
    return 0;
}
