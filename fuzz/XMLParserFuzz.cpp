// libFuzzer target: the framework's XML pull parser on arbitrary file contents.
#include "tesk/_fendle/XMLParser.h"

#include "ParserFuzzInput.h"

// Writes the input to a file and pulls elements until the parser gives no more, looking up one
// attribute on each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    static const std::string path = fuzzinput::InputPath("xmlparser");
    if (!ready || !fuzzinput::WriteInput(path, data, size))
        return 0;
    Fendle::XMLParser parser;
    // The size picks the node kinds: 6 asks for neither, 3 for comments, 4 for instructions, 7 for
    // both.
    parser.SetReturnComments(size % 2 == 1);
    parser.SetReturnInstructions(size % 3 == 1);
    if (!parser.OpenFile(tesk::vfs::Path(path.c_str(), true)))
        return 0;
    Fendle::XMLElement element;
    while (parser.NextElement(element))
        element.GetAttribute("id");
    return 0;
}
