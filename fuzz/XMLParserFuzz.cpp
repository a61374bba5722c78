// libFuzzer target: the framework's XML pull parser on arbitrary file contents.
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
    static const std::string path = "/tmp/tesk-xmlparser-fuzz-" + std::to_string(getpid()) + ".xml";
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

// A UTF-16 signature raises an assertion; answering Ignore lets parsing go on.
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
    parser.SetReturnComments(size % 2 == 1);
    parser.SetReturnInstructions(size % 3 == 1);
    if (!parser.OpenFile(tesk::vfs::Path(InputPath().c_str(), true)))
        return 0;
    Fendle::XMLElement element;
    while (parser.NextElement(element))
        element.GetAttribute("id");
    return 0;
}
