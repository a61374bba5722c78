// libFuzzer target: the same bytes read by both XML parsers (the document reader and the
// framework's pull parser). It fails when they differ on what they tell of the file (whether
// a fault is told, its words, line and column), or on what they read before it: the elements
// in document order with their depth, name, the line their start tag opens on, attributes and
// own text.
//
// The one difference they are meant to have: the pull parser holds at most 32 attributes on an
// element (its element's fixed room), the reader more. When the pull parser stops there, what
// it read must be what the reader read up to that element, which the reader reads whole.
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/XmlTree.h"

#include "ParserFuzzInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> gReports;

void Collect(const char* text) { gReports.emplace_back(text); }

// One element as read: "<depth> <name> @<line> a=[v] b=[w] text=[t]".
using Reading = std::vector<std::string>;

std::string Attribute(std::string_view name, std::string_view value)
{
    return " " + std::string(name) + "=[" + std::string(value) + "]";
}

bool Blank(std::string_view text)
{
    for (const char c : text)
        if (!(c == ' ' || (c >= '\t' && c <= '\r')))
            return false;
    return true;
}

// The pull parser's reading, all nodes asked for; whether it stopped on its attribute room.
Reading Pull(const std::string& path, bool& roomFull)
{
    Reading reading;
    roomFull = false;
    Fendle::XMLParser parser;
    parser.SetReturnComments(true);
    parser.SetReturnInstructions(true);
    if (!parser.OpenFile(tesk::vfs::Path(path.c_str(), true)))
        return reading;
    Fendle::XMLElement element;
    int depth = 0;
    // The last start tag that opened an element, while nothing else has followed it.
    bool firstChild = false;
    while (parser.NextElement(element)) {
        const int type = element.GetType();
        if (type == Fendle::XMLElement::kText && firstChild && !Blank(element.GetValue().str()))
            reading.back() += " text=[" + element.GetValue().str() + "]";
        firstChild = false;
        if (type == Fendle::XMLElement::kStartTag) {
            std::string line = std::to_string(depth) + " " + element.GetValue().str() + " @" +
                               std::to_string(parser.GetCurrentLineNum());
            for (const auto& attribute : element.GetAttributes())
                line += Attribute(attribute.name.str(), attribute.value.str());
            reading.push_back(line);
            ++depth;
            firstChild = true;
        } else if (type == Fendle::XMLElement::kEndTag) {
            --depth;
        }
    }
    roomFull = parser.HasFailed() && parser.GetErrorText() == "Too Many Attributes";
    return reading;
}

void Walk(const VFS::XmlTree& tree, const VFS::XmlTree::Element* element, int depth, Reading& reading)
{
    std::string scratch;
    // Siblings in a loop, children by recursion: the tokenizer caps the depth.
    for (; element; element = tree.NextSibling(*element)) {
        std::string line = std::to_string(depth) + " " + std::string(VFS::XmlTree::Name(*element)) + " @" +
                           std::to_string(element->line);
        const VFS::XmlTree::Attribute* attribute = tree.Attributes(*element);
        for (uint32_t i = 0; i < element->attributeCount; ++i, ++attribute)
            line += Attribute({attribute->name, attribute->nameSize}, VFS::XmlTree::Value(attribute->value, scratch));
        if (element->text.data) {
            const std::string_view text = VFS::XmlTree::Value(element->text, scratch);
            if (!Blank(text))
                line += " text=[" + std::string(text) + "]";
        }
        reading.push_back(line);
        Walk(tree, tree.FirstChild(*element), depth + 1, reading);
    }
}

[[noreturn]] void Differ(const char* what, const std::string& pull, const std::string& tree)
{
    std::fprintf(stderr, "The parsers differ on %s.\npull parser:\n%s\nXML reader:\n%s\n", what, pull.c_str(),
                 tree.c_str());
    std::abort();
}

std::string Joined(const Reading& reading, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < reading.size(); ++i)
        text += reading[i] + "\n";
    return text;
}

std::string Joined(const std::vector<std::string>& reports)
{
    std::string text;
    for (const std::string& report : reports)
        text += report + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    static const std::string path = fuzzinput::InputPath("xmldifferential");
    if (!ready || !fuzzinput::WriteInput(path, data, size))
        return 0;
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);

    gReports.clear();
    bool roomFull = false;
    const Reading pull = Pull(path, roomFull);
    const std::vector<std::string> pullReports = gReports;

    gReports.clear();
    VFS::XmlTree tree;
    tree.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    Reading read;
    Walk(tree, tree.FirstRead(), 0, read);
    const std::string told = tree.Report(tesk::vfs::Path(path.c_str(), true).c_str());
    tesk::SetContentErrorHook(previous);

    if (pullReports.size() > 1)
        Differ("how often the file is told", Joined(pullReports), told);
    if (roomFull) {
        // What the pull parser read is what the reader read up to the element it stopped on,
        // which the reader reads whole unless a later fault of the same tag stops it there.
        const bool readWhole = read.size() > pull.size() &&
                               std::count(read[pull.size()].begin(), read[pull.size()].end(), '=') > 32;
        if (read.size() < pull.size() || Joined(read, pull.size()) != Joined(pull, pull.size()) ||
            (read.size() > pull.size() && !readWhole) || (read.size() == pull.size() && !tree.HasError()))
            Differ("what is read before the element with too many attributes", Joined(pull, pull.size()),
                   Joined(read, read.size()));
        return 0;
    }
    const std::string pullTold = pullReports.empty() ? std::string() : pullReports[0];
    if (pullTold != told)
        Differ("what is told", pullTold, told);
    if (Joined(pull, pull.size()) != Joined(read, read.size()))
        Differ("what is read", Joined(pull, pull.size()), Joined(read, read.size()));
    return 0;
}
