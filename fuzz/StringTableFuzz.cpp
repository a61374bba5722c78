// libFuzzer target: string tables read through the XML pull parser from arbitrary files.
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"

#include "ParserFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    static const std::string path = fuzzinput::InputPath("stringtable");
    if (!ready || !fuzzinput::WriteInput(path, data, size))
        return 0;
    Fendle::XMLParser parser;
    if (!parser.OpenFile(tesk::vfs::Path(path.c_str(), true)))
        return 0;
    StringTable table;
    table.Load(parser);
    for (const char* id : {"", "#0", "#99999999999", "id", "ID", "#x"})
        table.Get(id);
    return 0;
}
