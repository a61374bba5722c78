// libFuzzer target: string tables read through the XML pull parser from arbitrary files.
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The parser reads through the pak interface, so each input becomes a file of its own.
const std::string& InputPath()
{
    static const std::string path = "/tmp/tesk-stringtable-fuzz-" + std::to_string(getpid()) + ".xml";
    return path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool SetUp()
{
    tesk::vfs::Init();
    tesk::gDeveloperMode = 1;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdIgnore);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUp();
    if (!ready || !WriteInput(data, size))
        return 0;
    Fendle::XMLParser parser;
    if (!parser.OpenFile(tesk::vfs::Path(InputPath().c_str(), true)))
        return 0;
    StringTable table;
    table.Load(parser);
    for (const char* id : {"", "#0", "#99999999999", "id", "ID", "#x"})
        table.Get(id);
    return 0;
}
