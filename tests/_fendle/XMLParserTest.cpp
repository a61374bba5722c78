// Tests of the framework's XML pull parser on a table of documents.
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/XmlTree.h"

#include "core/AssertHook.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Parser files are read through the file system; native paths reach the temporary folder.
class XMLParserTest : public ::testing::Test {
protected:
    void SetUp() override { tesk::vfs::Init(); }
    void TearDown() override { tesk::vfs::Shutdown(); }

    tesk::vfs::Path Write(const std::string& name, const std::string& text)
    {
        WriteWholeFile(mFolder / name, text);
        return tesk::vfs::Path((mFolder / name).c_str(), true);
    }

    // One line per node, then "END" or "ERR <text> @<line>".
    std::string Parse(const std::string& text, bool comments = false)
    {
        Fendle::XMLParser parser;
        parser.SetReturnComments(comments);
        if (!parser.OpenFile(Write("doc.xml", text)))
            return "OPEN " + parser.GetErrorText().str();
        std::string nodes;
        Fendle::XMLElement e;
        while (parser.NextElement(e))
            nodes += Describe(e) + "\n";
        if (parser.HasFailed())
            return nodes + "ERR " + parser.GetErrorText().str() + " @" + std::to_string(parser.GetCurrentLineNum());
        return nodes + "END";
    }

    static std::string Describe(const Fendle::XMLElement& e)
    {
        switch (e.GetType()) {
        case Fendle::XMLElement::kStartTag: {
            std::string s = "<" + e.GetValue().str();
            if (!e.GetSection().empty())
                s += " in " + e.GetSection().str();
            for (const auto& a : e.GetAttributes())
                s += " " + a.name.str() + "=" + a.value.str();
            return s + ">";
        }
        case Fendle::XMLElement::kEndTag:
            return "</" + e.GetValue().str() + ">";
        case Fendle::XMLElement::kText:
            return "'" + e.GetValue().str() + "'";
        case Fendle::XMLElement::kComment:
            return "!--";
        default:
            return "?";
        }
    }

    TempFolder mFolder;
};

TEST_F(XMLParserTest, TableOfDocuments)
{
    struct Case {
        const char* document;
        const char* nodes;
    };
    const Case cases[] = {
        // Elements, attributes and sections.
        {"<a x = \"1 2\" y=3/>", "<a x=1 2 y=3>\n</a>\nEND"},
        {"<a><b k='v'><c/></b></a>", "<a>\n<b in a k=v>\n<c in a/b>\n</c>\n</b>\n</a>\nEND"},
        {"<a x=\"1\" y=\"2\" x=\"3\" />", "ERR Duplicate Attribute @1"},
        {"<a href=\"x/\">t</a>", "<a href=x/>\n't'\n</a>\nEND"},
        {"<a flag other=\"1\"></a>", "<a flag= other=1>\n</a>\nEND"},
        // Text: blanks collapse; quotes and '>' are characters like any other, CDATA is text
        // as written.
        {"<b>  one   two  </b>", "<b>\n'one two'\n</b>\nEND"},
        {"<b>say \"a  <c/>\" now</b>", "<b>\n'say \"a'\n<c in b>\n</c>\n'\" now'\n</b>\nEND"},
        {"<a>b > c<![CDATA[ <x> &amp;  ]]></a>", "<a>\n'b > c'\n' <x> &amp;  '\n</a>\nEND"},
        // Entities: named ones and character references decode, others stay as written.
        {"<t>&lt;&#65;&#x20AC;&bogus;&#6x;</t>", "<t>\n'<A\xE2\x82\xAC&bogus;&#6x;'\n</t>\nEND"},
        {"<t v=\"&quot;q&quot; &amp;&cr;\"/>", "<t v=\"q\" &\n>\n</t>\nEND"},
        {"<t>a & b &foo; &amp &nbsp;</t>", "<t>\n'a & b &foo; &amp  '\n</t>\nEND"},
        // Instructions and comments are skipped; lines inside them count.
        {"<?xml version=\"1.0\"?>\n<r/>\n\n", "<r>\n</r>\nEND"},
        {"<a>\r\n  <b/>\r\n</c>", "<a>\n<b in a>\n</b>\nERR End 'c' Doesn't Match Start 'a' @3"},
        {"<r><!-- x -- y\n --></q>", "<r>\nERR End 'q' Doesn't Match Start 'r' @2"},
        // Errors.
        {"</c>  ", "ERR Unexpected End @1"},
        {"<a></b>", "<a>\nERR End 'b' Doesn't Match Start 'a' @1"},
        // An element never closed is told where it opens.
        {"<a>\n<b></b>\n", "<a>\n<b in a>\n</b>\nERR Unexpected End of File @1"},
        {"<a x=\"1", "ERR Unexpected End of File @1"},
        {"\n<a>\n text", "<a>\n'text'\nERR Unexpected End of File @2"},
        {"<a>\x01</a>", "<a>\n'\x01'\n</a>\nEND"},
        {"<a <b>", "ERR Unexpected '<' @1"},
        {"<a><!-- x", "<a>\nERR Unexpected end of file in comments @1"},
        {"<?xml  ", "ERR Unexpected end of file in istruction @1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.document), c.nodes) << c.document;
}

// A file written by another program's XML library: declaration, tabs, a comment, entities.
TEST_F(XMLParserTest, ReadsAFileWrittenByAnotherProgram)
{
    Fendle::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(tesk::vfs::Path(TESK_TEST_DATA_DIR "/minidom.xml", true)));
    std::string nodes;
    Fendle::XMLElement e;
    while (parser.NextElement(e))
        nodes += Describe(e) + "\n";
    EXPECT_FALSE(parser.HasFailed()) << parser.GetErrorText().str();
    EXPECT_EQ(nodes,
              "<ResourceManifest>\n"
              "<Resources in ResourceManifest id=Init>\n"
              "<Image in ResourceManifest/Resources id=IMAGE_LOGO path=images/logo.png>\n</Image>\n"
              "<Font in ResourceManifest/Resources id=FONT_MAIN path=fonts/main & bold.txt>\n</Font>\n"
              "<String in ResourceManifest/Resources id=QUOTE>\n'He said \"a < b\" & left.'\n</String>\n"
              "</Resources>\n</ResourceManifest>\n");
    EXPECT_EQ(parser.GetCurrentLineNum(), 10);
}

TEST_F(XMLParserTest, CommentsAreReturnedWhenAsked)
{
    EXPECT_EQ(Parse("<r><!-- note --></r>", true), "<r>\n!--\n</r>\nEND");
}

TEST_F(XMLParserTest, MoreThanThirtyTwoAttributesAreRefused)
{
    std::string tag = "<a";
    for (int i = 0; i < 32; ++i)
        tag += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    EXPECT_EQ(Parse(tag + "/>").substr(0, 4), "<a a");
    EXPECT_EQ(Parse(tag + " one='more'/>"), "ERR Too Many Attributes @1");
}

TEST_F(XMLParserTest, LinesAreCountedAcrossReadBlocks)
{
    std::string document = "<list>\n";
    for (int i = 0; i < 200; ++i)
        document += "  <item n=\"" + std::to_string(i) + "\"/>\n";
    document += "</list>\n</list>";
    const std::string nodes = Parse(document);
    EXPECT_NE(nodes.find("<item in list n=199>"), std::string::npos);
    EXPECT_EQ(nodes.substr(nodes.rfind('\n') + 1), "ERR Unexpected End @203");
}

TEST_F(XMLParserTest, OpeningChecksTheFileAndItsSignature)
{
    Fendle::XMLParser parser;
    const tesk::vfs::Path missing((mFolder / "missing.xml").c_str(), true);
    EXPECT_FALSE(parser.OpenFile(missing));
    EXPECT_EQ(parser.GetErrorText().str(), "Unable to open file " + std::string(missing.c_str()));
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);

    const tesk::vfs::Path small = Write("small.xml", "<a/>");
    EXPECT_FALSE(parser.OpenFile(small));
    EXPECT_EQ(parser.GetErrorText().str(), "File too small - invalid xml" + std::string(small.c_str()));

    EXPECT_EQ(Parse("\xEF\xBB\xBF<a/>"), "<a>\n</a>\nEND");

    // A UTF-16 file is refused with a reason, never through an assertion.
    CapturedBoxes boxes(tesk::kIdAbort);
    EXPECT_EQ(Parse("\xFF\xFE<\0a\0/\0>\0"s), "OPEN UTF-16LE not supported");
    EXPECT_EQ(Parse("\xFE\xFF\0<\0a\0/\0>"s), "OPEN UTF-16BE not supported");
    EXPECT_EQ(Parse("<\0a\0/\0>\0"s), "OPEN UTF-16LE not supported");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Each node carries the path of its open sections: nesting is capped so a deep file
// neither takes quadratic time nor grows without bound.
TEST_F(XMLParserTest, DeepNestingIsRefused)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    const std::string nodes = Parse(deep);
    EXPECT_EQ(nodes.substr(nodes.rfind('\n') + 1), "ERR Elements Nested Too Deeply @1");
    std::string fine;
    for (int i = 0; i < 100; ++i)
        fine += "<a>";
    for (int i = 0; i < 100; ++i)
        fine += "</a>";
    const std::string read = Parse(fine);
    EXPECT_EQ(read.substr(read.size() - 3), "END");
}

std::vector<std::string> gReports;

void Collect(const char* text) { gReports.emplace_back(text); }

// The elements and attributes the pull parser hands over before it ends or stops, one per
// line ("<depth> <name> a=[v]").
std::string PullRead(Fendle::XMLParser& parser)
{
    std::string read;
    Fendle::XMLElement e;
    int depth = 0;
    while (parser.NextElement(e)) {
        if (e.GetType() == Fendle::XMLElement::kEndTag)
            --depth;
        if (e.GetType() != Fendle::XMLElement::kStartTag)
            continue;
        read += std::to_string(depth++) + " " + e.GetValue().str();
        for (const auto& a : e.GetAttributes())
            read += " " + a.name.str() + "=[" + a.value.str() + "]";
        read += "\n";
    }
    return read;
}

// The same of the XML reader: the elements read before a fault, with their attributes.
void TreeRead(const VFS::XmlTree& tree, const VFS::XmlTree::Element* element, int depth, std::string& read)
{
    std::string scratch;
    for (; element; element = tree.NextSibling(*element)) {
        read += std::to_string(depth) + " " + std::string(VFS::XmlTree::Name(*element));
        const VFS::XmlTree::Attribute* a = tree.Attributes(*element);
        for (uint32_t i = 0; i < element->attributeCount; ++i, ++a)
            read += " " + std::string(a->name, a->nameSize) + "=[" + std::string(VFS::XmlTree::Value(a->value, scratch)) + "]";
        read += "\n";
        TreeRead(tree, tree.FirstChild(*element), depth + 1, read);
    }
}

// Each malformed shape is told once by each parser, in the same words at the same place, and
// each parser hands over the same elements and attributes before the fault (reading past it
// or stopping on it alike). The reader above the parser (LoaderXml) gives nothing of a file
// whose reading stopped.
TEST_F(XMLParserTest, BothParsersTellEachMalformedShapeAlike)
{
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);
    struct Case {
        std::string document;
        const char* told;  // after "<file>, "
        const char* read;  // the elements and attributes read before the fault
    };
    const Case cases[] = {
        // Read past: an attribute without quotes or without a value, a stray "<" (what follows
        // it up to the next ">" or "<" is skipped), a "<" in a quoted value, entities that are
        // none, bytes that are no text, a NUL byte, text after the root.
        {"<r>\n  <Button name=back/>\n</r>",
         "line 2, column 16: the attribute \"name\" has a value without quotes; it is read up to the next blank",
         "0 r\n1 Button name=[back]\n"},
        {"<Hint>\n  <State name=arrive level=\"Shore\">\n    <Object name=boatman/>\n  </State>\n</Hint>",
         "line 2, column 15: the attribute \"name\" has a value without quotes; it is read up to the next blank",
         "0 Hint\n1 State name=[arrive] level=[Shore]\n2 Object name=[boatman]\n"},
        {"<Ambient>\n  <Track path/>\n  <Track path=\"b.ogg\" volume/>\n</Ambient>",
         "line 2, column 10: the attribute \"path\" has no value; it is read as empty",
         "0 Ambient\n1 Track path=[]\n1 Track path=[b.ogg] volume=[]\n"},
        {"<r a= >\n</r>", "line 1, column 4: the attribute \"a\" has no value; it is read as empty", "0 r a=[]\n"},
        {"<StringTable>\n  < <String id=\"a\" text=\"x\"/>\n  <String id=\"b\" text=\"y\"/>\n</StringTable>",
         "line 2, column 3: a '<' that opens no element; what follows it up to the next '>' (or the next '<') is skipped",
         "0 StringTable\n1 String id=[a] text=[x]\n1 String id=[b] text=[y]\n"},
        {"<r><a/>< 1 > <!x> <b/></r>",
         "line 1, column 8: a '<' that opens no element; what follows it up to the next '>' (or the next '<') is skipped",
         "0 r\n1 a\n1 b\n"},
        {"<r a=\"x < y\"/>", "line 1, column 9: a '<' inside a quoted value (is a closing quote missing?)",
         "0 r a=[x < y]\n"},
        {"<r>\n  <a v=\"x &foo; y\"/>\n</r>", "line 2, column 11: an unknown entity \"&foo;\"; it is read as written",
         "0 r\n1 a v=[x &foo; y]\n"},
        {"<r>\n \xC2\xBB fish & chips</r>",
         "line 2, column 9: a '&' that begins no entity (\"&amp;\" writes one); it is read as written", "0 r\n"},
        {"<r v=\"&#xZZ;\"/>", "line 1, column 7: a character reference \"&#xZZ;\" that is no character; it is read as written",
         "0 r v=[&#xZZ;]\n"},
        {"<r>\n\t<a b=\"\xC3\"/></r>", "line 2, column 11: bytes that are not UTF-8 text", "0 r\n1 a b=[\xC3]\n"},
        {"<r>\x01</r>", "line 1, column 4: a control character, which is no text", "0 r\n"},
        {"<r/>\n\0<junk>"s, "line 2, column 1: a NUL byte, which is no text; the document ends there", "0 r\n"},
        {"<r/>\n\xC2\xBB\xC2\xBB trailing\n<s/>",
         "line 2, column 1: text after the root element; the rest of the file is not read", "0 r\n"},
        // Content files hold several top-level elements (a location and its ambient lists).
        {"<r></r>\n  <s a=\"1\"/>", "", "0 r\n0 s a=[1]\n"},
        // Stop the reading, told where the fault stands: a comment, CDATA section, instruction,
        // tag, quoted value or element that is never closed where it opens.
        {"<r>\n  <a/><![CDATA[ never\n  <b/>\n</r>",
         "line 2, column 7: a CDATA section that is never closed; reading stops there", "0 r\n1 a\n"},
        {"<r>\n  <!-- open\n  <a/>\n</r>\n", "line 2, column 3: a comment that is never closed; reading stops there",
         "0 r\n"},
        {"<!-- open\n<r/>", "line 1, column 1: a comment that is never closed; reading stops there", ""},
        {"<r>\n  <?pi x\n<a/></r>", "line 2, column 3: an instruction (\"<?\") that is never closed; reading stops there",
         "0 r\n"},
        {"<!DOCTYPE r [\n<r/>", "line 1, column 1: a document type (\"<!DOCTYPE\") that is never closed; reading stops there",
         ""},
        {"<r>\n  <a x=\"1\"\n", "line 2, column 3: the tag \"a\" is never closed (is its '>' missing?); reading stops there",
         "0 r\n"},
        {"<r>\n  <a x=\"1/>\n  <b/>\n</r>",
         "line 2, column 8: the value of the attribute \"x\" is never closed (is a quote missing?); reading stops there",
         "0 r\n"},
        {"<r>\n  <a>\n    <b/>\n", "line 2, column 3: the element \"a\" is never closed; reading stops there",
         "0 r\n1 a\n2 b\n"},
        {"<Hint>\n  <State name=\"a\">\n</Hint>",
         "line 3, column 1: the end tag \"Hint\" does not close the open element \"State\" (line 2); reading stops there",
         "0 Hint\n1 State name=[a]\n"},
        {"<r/>\n</r>", "line 2, column 1: the end tag \"r\" closes no open element; reading stops there", "0 r\n"},
        {"<r></ r>", "line 1, column 4: an end tag without a name; reading stops there", "0 r\n"},
        {"<r></r x>", "line 1, column 4: the end tag \"r\" is not closed by '>'; reading stops there", "0 r\n"},
        {"<r <a/>", "line 1, column 4: a '<' inside the tag \"r\" (is its '>' missing?); reading stops there", ""},
        {"<r x=\"1\"y/ >",
         "line 1, column 9: the attribute \"y\" has no value; it is read as empty; then line 1, column 10: a '/' inside "
         "the tag \"r\" that is not followed by '>'; reading stops there",
         ""},
        // What the content holds is quoted as it is, a backslash too.
        {"<r a=\"1\" \\/>",
         "line 1, column 10: a '\\' inside the tag \"r\", where an attribute or the tag's end belongs; reading stops "
         "there",
         ""},
        {"<r 1=\"2\"/>",
         "line 1, column 4: a '1' inside the tag \"r\", where an attribute or the tag's end belongs; reading stops there",
         ""},
        {"<r>\n  <a x=\"1\" y=\"2\" x=\"3\"/>\n</r>",
         "line 2, column 18: the attribute \"x\" is given twice; reading stops there", "0 r\n"},
        {"hello <r/>", "line 1, column 1: text before the root element; reading stops there", ""},
        {"", "line 1, column 1: the file holds no element; reading stops there", ""},
        {"  \n ", "line 2, column 2: the file holds no element; reading stops there", ""},
        {" \n\t\n  \n", "line 4, column 1: the file holds no element; reading stops there", ""},
        {"<a/>", "line 1, column 1: the file is too small to hold an XML document; reading stops there", ""},
        {"<?xml version=\"1.0\"?>\n", "line 2, column 1: the file holds no element; reading stops there", ""},
        {"<!-- only a comment -->\n<!-- and one more -->",
         "line 2, column 22: the file holds no element; reading stops there", ""},
        {"\xFF\xFE<\0r\0/\0>\0"s, "line 1, column 1: the file is UTF-16 text, not UTF-8; reading stops there", ""},
        {"<\0r\0/\0>\0"s, "line 1, column 1: the file is UTF-16 text, not UTF-8; reading stops there", ""},
        {"\0<\0r\0/\0>"s, "line 1, column 1: the file is UTF-16 text, not UTF-8; reading stops there", ""},
        // The first place read past leads, the fault that stops the reading follows.
        {"<r a=\"&x;\">\n<b c=\"1\" c=\"2\"/></r>",
         "line 1, column 7: an unknown entity \"&x;\"; it is read as written; then line 2, column 10: the attribute "
         "\"c\" is given twice; reading stops there",
         "0 r a=[&x;]\n"},
        {"<r>\0</r>"s,
         "line 1, column 4: a NUL byte, which is no text; the document ends there; then line 1, column 1: the element "
         "\"r\" is never closed; reading stops there",
         "0 r\n"},
        // A NUL byte that ends the document inside a construct is told at its place, as what
        // stops the reading.
        {"<r>\n  <a x=\"1\0\"/>\n</r>"s,
         "line 2, column 10: a NUL byte inside the value of the attribute \"x\", which is no text; the document ends "
         "there; reading stops there",
         "0 r\n"},
        {"<r>\n  <a\0 x=\"1\"/>\n</r>"s,
         "line 2, column 5: a NUL byte inside the tag \"a\", which is no text; the document ends there; reading stops "
         "there",
         "0 r\n"},
        {"<r x=\"1\"\0/>"s,
         "line 1, column 9: a NUL byte inside the tag \"r\", which is no text; the document ends there; reading stops "
         "there",
         ""},
        {"<r><!-- a\0 --></r>"s,
         "line 1, column 10: a NUL byte inside a comment, which is no text; the document ends there; reading stops there",
         "0 r\n"},
        {"<r><![CDATA[x\0]]></r>"s,
         "line 1, column 14: a NUL byte inside a CDATA section, which is no text; the document ends there; reading stops "
         "there",
         "0 r\n"},
        {"<r><?pi\0?></r>"s,
         "line 1, column 8: a NUL byte inside an instruction (\"<?\"), which is no text; the document ends there; "
         "reading stops there",
         "0 r\n"},
        {"<!DOCTYPE r\0><r/>"s,
         "line 1, column 12: a NUL byte inside a document type (\"<!DOCTYPE\"), which is no text; the document ends "
         "there; reading stops there",
         ""},
        {"<rr></r\0r>"s,
         "line 1, column 8: a NUL byte inside the end tag \"r\", which is no text; the document ends there; reading "
         "stops there",
         "0 rr\n"},
        {"<r a=b>\n<c d=\"\0\"/></r>"s,
         "line 1, column 6: the attribute \"a\" has a value without quotes; it is read up to the next blank; then line "
         "2, column 7: a NUL byte inside the value of the attribute \"d\", which is no text; the document ends there; "
         "reading stops there",
         "0 r a=[b]\n"},
        // Lines end at "\n", "\r\n" and "\r"; a tab reaches the next fourth column.
        {"<r>\r\n\t<a\r\tb/></r>", "line 3, column 5: the attribute \"b\" has no value; it is read as empty",
         "0 r\n1 a b=[]\n"},
        {"<r></r>", "", "0 r\n"},
        {"<r>&amp;&lt;&gt;&quot;&apos;&cr;&nbsp;&#65;</r>", "", "0 r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const tesk::vfs::Path file = Write("doc.xml", c.document);
        const std::string expected = c.told[0] ? tesk::ReportedPath(file.c_str()) + ", " + c.told : "";
        gReports.clear();
        std::string pullRead;
        {
            Fendle::XMLParser parser;
            if (parser.OpenFile(file))
                pullRead = PullRead(parser);
        }
        const std::vector<std::string> pull = gReports;
        gReports.clear();
        VFS::XmlTree tree;
        tree.Parse(c.document);
        std::string treeRead;
        TreeRead(tree, tree.FirstRead(), 0, treeRead);
        EXPECT_EQ(pull, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(tree.Report(file.c_str()), expected);
        EXPECT_EQ(pullRead, c.read);
        EXPECT_EQ(treeRead, c.read);
        // The reader above gives nothing of a file whose reading stopped, and tells it once.
        gReports.clear();
        std::istringstream stream(c.document);
        VFS::LoaderXml archive(stream, file);
        EXPECT_EQ(archive.HasError(), std::string(c.told).find("stops") != std::string::npos);
        EXPECT_EQ(gReports, pull);
    }
    tesk::SetContentErrorHook(previous);
}

// A reader that stops pulling before the end hands the rest to the parser, which reads it when
// the file is closed and tells what is wrong there.
TEST_F(XMLParserTest, WhatTheReaderLeavesUnreadIsToldAtClosing)
{
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);
    const tesk::vfs::Path file = Write("doc.xml", "<r>\n  <a/>\n  <b x=y/>\n</r>");
    gReports.clear();
    {
        Fendle::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(file));
        Fendle::XMLElement e;
        ASSERT_TRUE(parser.NextElement(e));
        EXPECT_TRUE(gReports.empty());
    }
    EXPECT_EQ(gReports, std::vector<std::string>{tesk::ReportedPath(file.c_str()) +
                                                 ", line 3, column 8: the attribute \"x\" has a value without "
                                                 "quotes; it is read up to the next blank"});
    tesk::SetContentErrorHook(previous);
}

// The lines both parsers give their elements, "<name>@<line>" in document order.
std::string PullLines(Fendle::XMLParser& parser)
{
    std::string lines;
    Fendle::XMLElement e;
    while (parser.NextElement(e))
        if (e.GetType() == Fendle::XMLElement::kStartTag)
            lines += e.GetValue().str() + "@" + std::to_string(parser.GetCurrentLineNum()) + " ";
    return lines;
}

void TreeLines(const VFS::XmlTree& tree, const VFS::XmlTree::Element* element, std::string& lines)
{
    for (; element; element = tree.NextSibling(*element)) {
        lines += std::string(VFS::XmlTree::Name(*element)) + "@" + std::to_string(element->line) + " ";
        TreeLines(tree, tree.FirstChild(*element), lines);
    }
}

// Both parsers place an element at the line its start tag opens on, however many lines the
// tag spans and whatever ends them.
TEST_F(XMLParserTest, BothParsersPlaceAnElementAtItsStartTagsLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<ISpyList>\n  <Group name=\"ISPY_COG\"\n         Priority=\"2\">\n    <Object\n      name=\"cog1\"/>\n  "
         "</Group>\n</ISpyList>",
         "ISpyList@1 Group@2 Object@4 "},
        {"<r\r\n a=\"1\"\r\n>\r\n<s\r b=\"2\"\r/></r\r\n>", "r@1 s@4 "},
        {"<r a=\"one\ntwo\nthree\"><s/><t\n\n/></r>", "r@1 s@3 t@3 "},
        {"<!-- a\ncomment --><r\n><![CDATA[\n\n]]><s\tx=\"1\"\n/></r>", "r@2 s@5 "},
    };
    for (const auto& [document, lines] : cases) {
        SCOPED_TRACE(document);
        Fendle::XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(Write("lines.xml", document)));
        EXPECT_EQ(PullLines(parser), lines);
        VFS::XmlTree tree;
        tree.Parse(document);
        std::string treeLines;
        TreeLines(tree, tree.FirstRead(), treeLines);
        EXPECT_EQ(treeLines, lines);
    }
}

// Named entities decode alike in both parsers; an unknown one and a bare "&" stay as written.
TEST_F(XMLParserTest, BothParsersDecodeEntitiesAlike)
{
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);
    const std::string document =
        "<r v=\"&amp;&lt;&gt;&quot;&apos;&cr;&nbsp;|&#65;&#x42;&#x20AC;|&foo; & &amp\">&amp;&cr;&foo; &</r>";
    const tesk::vfs::Path file = Write("doc.xml", document);
    Fendle::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(file));
    Fendle::XMLElement e;
    std::string pullValue, pullText;
    while (parser.NextElement(e)) {
        if (e.GetType() == Fendle::XMLElement::kStartTag)
            pullValue = e.GetAttribute("v").str();
        else if (e.GetType() == Fendle::XMLElement::kText)
            pullText = e.GetValue().str();
    }
    std::istringstream stream(document);
    VFS::LoaderXml tree(stream, file);
    ASSERT_TRUE(tree.enterSection("r"));
    char buffer[64] = {};
    ASSERT_TRUE(tree.enterAttrib("v"));
    const std::string treeValue(buffer, size_t(tree.values().ioChars(buffer, int(sizeof(buffer)))));
    tree.enterTag();
    const std::string treeText(buffer, size_t(tree.values().ioChars(buffer, int(sizeof(buffer)))));
    EXPECT_EQ(pullValue, "&<>\"'\n |AB\xE2\x82\xAC|&foo; & &amp");
    EXPECT_EQ(treeValue, pullValue);
    EXPECT_EQ(pullText, "&\n&foo; &");
    EXPECT_EQ(treeText, pullText);
    tesk::SetContentErrorHook(previous);
}

} // namespace
