// Tests of the XML document parser: every document it reads without a fault reads as TinyXML
// reads it (the elements, attributes and own texts), whole and damaged; the faults both parsers tell have their test beside the pull
// parser's (BothParsersTellEachMalformedShapeAlike).
#include "tesk/core/Random.h"
#include "tesk/core/XmlTree.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Shown(std::string_view text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

std::string Hex(std::string_view text)
{
    std::string hex;
    for (const char c : text) {
        static const char kDigits[] = "0123456789abcdef";
        hex += {kDigits[static_cast<unsigned char>(c) >> 4], kDigits[c & 15], ' '};
    }
    return hex;
}

void Dump(const VFS::XmlTree& tree, const VFS::XmlTree::Element* element, std::string& out, int depth)
{
    std::string scratch;
    for (; element; element = tree.NextSibling(*element)) {
        out += std::string(size_t(depth) * 2, ' ') + std::string(VFS::XmlTree::Name(*element));
        const VFS::XmlTree::Attribute* attribute = tree.Attributes(*element);
        for (uint32_t i = 0; i < element->attributeCount; ++i, ++attribute)
            out += " " + std::string(attribute->name, attribute->nameSize) + "=[" +
                   Shown(VFS::XmlTree::Value(attribute->value, scratch)) + "]";
        if (element->text.data)
            out += " text=[" + Shown(VFS::XmlTree::Value(element->text, scratch)) + "]";
        out += "\n";
        Dump(tree, tree.FirstChild(*element), out, depth + 1);
    }
}

// Our reading; told: whether a fault was told.
std::string Ours(const std::string& xml, bool* told = nullptr)
{
    VFS::XmlTree tree;
    tree.Parse(xml);
    if (told)
        *told = tree.HasError() || tree.MalformedRow() != 0;
    if (tree.HasError())
        return std::string("error ") + tree.ErrorText() + " at " + std::to_string(tree.ErrorRow()) + "," +
               std::to_string(tree.ErrorColumn());
    std::string out;
    Dump(tree, tree.Root(), out, 0);
    return out;
}

void Dump(const TiXmlElement* element, std::string& out, int depth)
{
    for (; element; element = element->NextSiblingElement()) {
        out += std::string(size_t(depth) * 2, ' ') + element->Value();
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
            out += std::string(" ") + attribute->Name() + "=[" + Shown(attribute->Value()) + "]";
        if (const char* text = element->GetText())
            out += " text=[" + Shown(text) + "]";
        out += "\n";
        Dump(element->FirstChildElement(), out, depth + 1);
    }
}

// TinyXML given the text as the archive gave it before: cut at a NUL and padded.
std::string Reference(std::string xml)
{
    xml.resize(std::min(xml.size(), xml.find('\0')));
    xml.append(4, '\0');
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return std::string("error ") + document.ErrorDesc() + " at " + std::to_string(document.ErrorRow()) + "," +
               std::to_string(document.ErrorCol());
    std::string out;
    Dump(document.FirstChildElement(), out, 0);
    return out;
}

// Documents with every construct the content uses, and ways of getting them wrong; whether
// each reads without a fault told (and so as the reference reads it).
struct Document {
    const char* xml;
    bool sound;
};
const Document kDocuments[] = {
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a <comment> -->\n<Scene a=\"1\" b='two' c = 'x'>\n"
     "  <Node name=\"n&amp;m\" pos=\"1 2\" angle=\"90d\"/>\n  <Key>  several   words\n\there </Key>\n"
     "  <Data><![CDATA[<raw> & text]]></Data>\n  <Mixed>lead<b/>tail</Mixed>\n"
     "  <Commented><!-- first -->text</Commented>\n</Scene>\n",
     true},
    {"\xEF\xBB\xBF<r><t>&lt;&gt;&quot;&apos;&#65;&#x42;&#x20AC;&#128512;</t><u v='&#32;x&amp;known;'/></r>", true},
    {"<r>\n\t<a x=\"\xC3\xA9t\xC3\xA9\">caf\xC3\xA9</a>\n\t<b>&#32;</b><c> &amp; </c><d>a &amp;x b</d></r>", true},
    {"<!DOCTYPE r><?pi stuff?><r/>trailing text<ignored/>", false},
    {"<a>\n<b></a>", false},
    {"<a>\n  <b/>\n", false},
    {"<a x='1\n", false},
    {"<a x=\"1\" x=\"2\"/>", false},
    {"<a x=1\"/>", false},
    {"<a\n  =\"1\"/>", false},
    {"<a x  \n/>", false},
    {"<a/ >", false},
    {"<a><b>\ttext &#xZZ; more</b></a>", false},
    {"<a>text", false},
    {"<a>", false},
    {"<a><!-- never closed", false},
    {"<a><![CDATA[never closed", false},
    {"<a></ab>", false},
    {"<a></a  >", true},
    {"<a>\xF0</a>x</a>", false},
    {"<a>&#x</a>x1;</a>", false},
    {"<?xml version='1.0'", false},
    {"   ", false},
    {"", false},
    {"just text", false},
    {"<r><a/><A/><b>one</b><b>two</b></r><second/>", true},
};

TEST(XmlTree, ReadsDocumentsAsTheReferenceParserDoes)
{
    for (const Document& document : kDocuments) {
        bool told = false;
        const std::string ours = Ours(document.xml, &told);
        EXPECT_EQ(!told, document.sound) << document.xml << "\n" << ours;
        if (!told) {
            EXPECT_EQ(ours, Reference(document.xml)) << document.xml;
        }
    }
}

// Instructions are read to their "?>" here, as XML has them; the reference ends one at its first
// ">" and reads a declaration's attributes: such places read differently by design. Whether
// each instruction of the text ends at its first ">" with "?>", a declaration as written.
bool InstructionsAsWritten(const std::string& xml)
{
    for (size_t at = xml.find("<?"); at != std::string::npos; at = xml.find("<?", at + 2)) {
        const size_t end = xml.find('>', at);
        if (end == std::string::npos || xml[end - 1] != '?' || end - 1 < at + 2)
            return false;
        const std::string instruction = xml.substr(at, end + 1 - at);
        if (instruction.compare(0, 5, "<?xml") == 0 && instruction != "<?xml version=\"1.0\" encoding=\"utf-8\"?>")
            return false;
    }
    return true;
}

// Documents damaged at random: a byte changed, removed, doubled or cut, many times over; each
// one read without a fault told reads as the reference reads it.
TEST(XmlTree, ReadsDamagedDocumentsAsTheReferenceParserDoes)
{
    static const char kBytes[] = "<>/&;#x\"'=!?-[] \n\t\r\xEF\xBB\xBF\xF0\xC3\xE2" "aZ09_:.";
    tesk::Random random(12345);
    int differences = 0;
    for (int round = 0; round < 20000 && differences < 5; ++round) {
        std::string xml = kDocuments[size_t(round) % std::size(kDocuments)].xml;
        const int edits = random.NextInt(1, 6);
        for (int edit = 0; edit < edits && !xml.empty(); ++edit) {
            const size_t at = size_t(random.NextInt(0, int(xml.size()) - 1));
            const char byte = kBytes[random.NextInt(0, int(sizeof(kBytes)) - 2)];
            switch (random.NextInt(0, 4)) {
            case 0: xml[at] = byte; break;
            case 1: xml.erase(at, 1); break;
            case 2: xml.insert(at, 1, byte); break;
            case 3: xml.insert(at, xml.substr(at, size_t(random.NextInt(1, 12)))); break;
            default: xml.resize(at); break;
            }
        }
        bool told = false;
        const std::string ours = Ours(xml, &told), reference = Reference(xml);
        if (!told && InstructionsAsWritten(xml) && ours != reference) {
            ++differences;
            ADD_FAILURE() << "document: " << Shown(xml) << "\nbytes: " << Hex(xml) << "\nours:\n" << ours << "\nreference:\n" << reference;
        }
    }
}

// A "<" that opens nothing is read past: what follows it is skipped up to the next ">", or up
// to the next "<", which is read (so a stray "<" before an element loses nothing). Its place
// is kept so that the reader can tell it; declarations, instructions and comments are no slip.
TEST(XmlTree, ReadsOnPastAStrayAngleBracketAndKeepsItsPlace)
{
    struct Case {
        const char* xml;
        int row, column;
        const char* read;
    };
    const Case cases[] = {
        {"<r>\n  < <Image a=\"1\"/>\n  <b/>\n</r>", 2, 3, "r\n  Image a=[1]\n  b\n"},
        {"<r><a/>< 1 > < 2 ></r>", 1, 8, "r\n  a\n"},
        {"<r>\n\n<=x></r>", 3, 1, "r\n"},
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><r><?pi x?><!-- c --><![CDATA[x]]></r>", 0, 0, "r\n"},
        {"<r><a/></r>", 0, 0, "r\n  a\n"},
    };
    for (const Case& c : cases) {
        VFS::XmlTree tree;
        tree.Parse(c.xml);
        EXPECT_FALSE(tree.HasError()) << c.xml;
        EXPECT_EQ(tree.MalformedRow(), c.row) << c.xml;
        EXPECT_EQ(tree.MalformedColumn(), c.column) << c.xml;
        EXPECT_EQ(Ours(c.xml), c.read) << c.xml;
    }
}

// What the author is told of places read past at the end of a document: a NUL byte ends it
// (what follows is not read) and text after the root element is not read; a "<" inside a
// quoted value is read as it stands. The root is read in each case.
TEST(XmlTree, TellsWhatItReadsPastAfterTheRoot)
{
    struct Case {
        std::string xml;
        const char* told;
    };
    const Case cases[] = {
        {std::string("<r/>\n\0<junk>", 13), "f, line 2, column 1: a NUL byte, which is no text; the document ends there"},
        {std::string("<r>\0</r>", 8),
         "f, line 1, column 4: a NUL byte, which is no text; the document ends there; then line 1, column 1: the "
         "element \"r\" is never closed; reading stops there"},
        {"<r/>  <!-- c -->\n  tail <more/>", "f, line 2, column 3: text after the root element; the rest of the file is not read"},
        {"<r>\n  <a v=\"1 <2\"/>\n</r>", "f, line 2, column 11: a '<' inside a quoted value (is a closing quote missing?)"},
        {"<r/>\n<!-- c -->\n", ""},
    };
    for (const Case& c : cases) {
        VFS::XmlTree tree;
        tree.Parse(c.xml);
        EXPECT_EQ(tree.Report("f"), c.told) << Shown(c.xml);
        EXPECT_EQ(tree.Root() != nullptr, std::string(c.told).find("stops") == std::string::npos) << Shown(c.xml);
    }
}

// Each element carries the line of its start tag's "<", whatever spans lines before it: a
// comment, a CDATA section, an attribute value, a stray "<", and every kind of line end.
TEST(XmlTree, ElementsCarryTheLineTheirStartTagOpensOn)
{
    struct Case {
        const char* xml;
        const char* lines;  // each element in document order, "name:line"
    };
    const Case cases[] = {
        {"<r>\n<!-- one\ntwo\n-->\n<a/>\n<![CDATA[x\ny\n]]><b\n/></r>", "r:1 a:5 b:8"},
        {"<r v=\"1\n2\n3\"><a w='\n'/>\n  <b/></r>", "r:1 a:3 b:5"},
        {"<r>\r\n<a/>\r<b/>\n\r<c/>\r\n\r\n<d/></r>", "r:1 a:2 b:3 c:5 d:7"},
        {"\r<r>\n\r\n<a/></r>", "r:2 a:4"},
        {"\xEF\xBB\xBF<r>\n  < <a/>\n<?pi\n?><b><c/>\n</b></r>", "r:1 a:2 b:4 c:4"},
    };
    for (const Case& c : cases) {
        VFS::XmlTree tree;
        tree.Parse(c.xml);
        ASSERT_NE(tree.Root(), nullptr) << Shown(c.xml);
        std::string lines;
        std::vector<const VFS::XmlTree::Element*> pending{tree.Root()};
        while (!pending.empty()) {
            const VFS::XmlTree::Element* element = pending.back();
            pending.pop_back();
            lines += (lines.empty() ? "" : " ") + std::string(VFS::XmlTree::Name(*element)) + ":" +
                     std::to_string(element->line);
            std::vector<const VFS::XmlTree::Element*> children;
            for (const auto* child = tree.FirstChild(*element); child; child = tree.NextSibling(*child))
                children.push_back(child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        EXPECT_EQ(lines, c.lines) << Shown(c.xml);
    }
}

} // namespace
