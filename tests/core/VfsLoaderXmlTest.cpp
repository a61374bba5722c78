// Tests of the XML reader archive: the element walk, the text value syntax and bad input.
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Loaded {
    explicit Loaded(const std::string& xml) : stream(xml), archive(stream, tesk::vfs::Path("content\\test.xml")) {}
    std::istringstream stream;
    VFS::LoaderXml archive;
};

std::string ReadString(VFS::IOArchive& ar)
{
    nstd::string s;
    VFS::SerializeValue(ar.values(), s);
    return s.str();
}

TEST(LoaderXml, WalksSectionsAttributesAndTags)
{
    Loaded doc(R"(<props id="7" ID="8">
                    <Item n="1"/><Other/><item n="2"/>
                    <Key>abc</Key>
                  </props>)");
    VFS::LoaderXml& ar = doc.archive;
    EXPECT_FALSE(ar.HasError());
    EXPECT_EQ(ar.Folder().Text(), "content");
    EXPECT_EQ(ar.Line(), 0);

    // Element names ignore letter case, attribute names do not. Line() is the line of the
    // section's element (kept while an attribute is entered), 0 in a section not found.
    ASSERT_TRUE(ar.enterSection("Props"));
    EXPECT_EQ(ar.Line(), 1);
    EXPECT_STREQ(ar.tagName(), "Props");
    EXPECT_TRUE(ar.isTag("PROPS"));
    int id = 0;
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "ID", id));
    EXPECT_EQ(id, 8);
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "id", id));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(ar.Line(), 1);
    EXPECT_FALSE(ar.enterAttrib("Id"));

    // Siblings of one name in document order; an attribute cursor needs no leave.
    int n = 0;
    ASSERT_TRUE(ar.enterSection("item"));
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "n", n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(ar.leaveSection());
    ASSERT_TRUE(ar.enterSection("item"));
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "n", n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ar.Line(), 2);
    ar.leaveSection();
    EXPECT_FALSE(ar.enterSection("item"));
    EXPECT_FALSE(ar.enterAttrib("n"));
    EXPECT_EQ(ar.Line(), 0);
    ar.leaveSection();
    EXPECT_EQ(ar.Line(), 1);

    // Reset starts the section's iteration again at its first child.
    EXPECT_TRUE(ar.resetSection());
    ASSERT_TRUE(ar.enterSection("item"));
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "n", n));
    EXPECT_EQ(n, 1);
    ar.leaveSection();

    // The next child of any name, then a tag whose text is its own.
    ASSERT_TRUE(ar.enterNextSection());
    EXPECT_STREQ(ar.tagName(), "Other");
    ar.leaveSection();
    EXPECT_STREQ(ar.tagName(), "Props");
    ASSERT_TRUE(ar.enterSection("Key"));
    EXPECT_EQ(ar.Line(), 3);
    EXPECT_TRUE(ar.atSectionEnd());
    EXPECT_TRUE(ar.enterTag());
    EXPECT_EQ(ReadString(ar), "abc");
    ar.leaveSection();
    ar.leaveSection();
    EXPECT_STREQ(ar.tagName(), "");
}

TEST(LoaderXml, TagsTakeTheNextChildWhateverItsName)
{
    Loaded doc("<r><A>1</A><B>two</B></r>");
    VFS::LoaderXml& ar = doc.archive;
    ar.enterSection("r");
    int a = 0;
    EXPECT_TRUE(ar.enterTag("Whatever"));
    EXPECT_TRUE(VFS::SerializeValue(ar.values(), a));
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(ar.enterTag("B"));
    EXPECT_EQ(ReadString(ar), "two");
    EXPECT_TRUE(ar.atSectionEnd());
    ar.leaveSection();
}

// A scope leaves what it entered, found or not, so the walk stays balanced.
TEST(LoaderXml, SectionScopesKeepTheWalkBalanced)
{
    Loaded doc("<r><a/><b n='2'/></r>");
    VFS::LoaderXml& ar = doc.archive;
    VFS::SectionScope root(ar, "r");
    EXPECT_TRUE(root.IsEntered());
    {
        VFS::SectionScope missing(ar, "zzz");
        EXPECT_FALSE(missing.IsEntered());
    }
    EXPECT_STREQ(ar.tagName(), "r");
    ar.resetSection();
    VFS::SectionScope item(ar, nullptr);
    EXPECT_TRUE(item.EnterNext());
    EXPECT_STREQ(ar.tagName(), "a");
    EXPECT_TRUE(item.Next());
    int n = 0;
    EXPECT_TRUE(VFS::TryReadIntAttr(ar, "n", n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(item.Next());
    item.Leave();
    EXPECT_STREQ(ar.tagName(), "r");
}

// One value per row: the value text, then what the channel reads from it.
TEST(LoaderXml, TextValueSyntax)
{
    VFS::ValueInpTxt s;
    int ints[4] = {};
    s.SetText("(10, 20, 300, 40)");
    EXPECT_EQ(s.ioInt(ints, 4), 4);
    EXPECT_EQ(ints[2], 300);
    EXPECT_EQ(ints[3], 40);

    s.SetText("1 2");
    EXPECT_EQ(s.ioInt(ints, 4), 2);

    s.SetText("(1, 2) (3, 4)");
    EXPECT_EQ(s.ioInt(ints, 2), 2);
    EXPECT_EQ(s.ioInt(ints + 2, 2), 2);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(ints[3], 4);

    float floats[2] = {};
    s.SetText("45d, 10");
    EXPECT_EQ(s.ioFloat(floats, 2), 2);
    EXPECT_NEAR(floats[0], 0.785398f, 1e-6f);
    EXPECT_FLOAT_EQ(floats[1], 10.0f);
    s.SetText("90d");
    EXPECT_EQ(s.ioFloat(floats, 1), 1);
    EXPECT_NEAR(floats[0], 1.5707963f, 1e-6f);

    char flags[4] = {};
    s.SetText("1 0 true false");
    EXPECT_EQ(s.ioBool(flags, 4), 4);
    EXPECT_EQ(std::string(flags, 4), std::string("\1\0\1\0", 4));
    s.SetText("yes");
    EXPECT_EQ(s.ioBool(flags, 1), 0);

    // A failed value stays failed until the next value text is set.
    s.SetText("12x 5");
    EXPECT_EQ(s.ioInt(ints, 2), 1);
    EXPECT_EQ(s.ioInt(ints, 1), 0);
    s.SetText("5");
    EXPECT_EQ(s.ioInt(ints, 1), 1);

    char word[8];
    VFS::WordSpan span{word, 8, 0};
    s.SetText("  alpha, beta)");
    EXPECT_EQ(s.ioWord(span), 1);
    EXPECT_STREQ(word, "alpha");
    s.ioLiteral(" , ");
    EXPECT_EQ(s.ioWord(span), 1);
    EXPECT_STREQ(word, "beta");
    EXPECT_EQ(s.ioWord(span), 1);
    EXPECT_EQ(span.length, 0);
}

TEST(LoaderXml, NumbersIgnoreTheProcessLocale)
{
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    VFS::ValueInpTxt s;
    s.SetText("0.5 1234");
    float f = 0;
    int i = 0;
    EXPECT_EQ(s.ioFloat(&f, 1), 1);
    EXPECT_EQ(s.ioInt(&i, 1), 1);
    std::locale::global(saved);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_EQ(i, 1234);
}

std::vector<std::string> gTold;

// A number the archive cannot make of a value's text is told once, when the value is left, and
// the reader can ask whether the value it just read is such a one (to make no report of its
// own); a reader that tells nothing (the player's own files) is answered no.
TEST(LoaderXml, AMalformedNumberIsToldOnceAndTheReaderKnowsIt)
{
    for (const bool tell : {true, false}) {
        tesk::ForgetNamesTold();
        gTold.clear();
        const tesk::ContentErrorHook previous = tesk::SetContentErrorHook([](const char* text) { gTold.emplace_back(text); });
        {
            Loaded doc("<a>\n<b at=\"12x,3\" wh=\"4,5\" z=\"\"/>\n</a>");
            VFS::LoaderXml& ar = doc.archive;
            ar.TellUntaken(tell);
            ASSERT_TRUE(ar.enterSection("a"));
            ASSERT_TRUE(ar.enterSection("b"));
            int x = 0;
            int y = 0;
            EXPECT_FALSE(ar.ValueTold());
            ASSERT_TRUE(ar.enterAttrib("at"));
            EXPECT_FALSE(VFS::SerializeIntPair(ar.values(), x, y));
            EXPECT_EQ(ar.ValueTold(), tell);
            EXPECT_TRUE(VFS::TryReadIntAttr(ar, "wh", x));
            EXPECT_FALSE(ar.ValueTold());
            EXPECT_FALSE(VFS::TryReadIntAttr(ar, "z", x));  // an empty value: no number, no fault
            EXPECT_FALSE(ar.ValueTold());
            EXPECT_FALSE(VFS::TryReadIntAttr(ar, "none", x));
            EXPECT_FALSE(ar.ValueTold());
            ar.leaveSection();
            ar.leaveSection();
        }
        tesk::SetContentErrorHook(previous);
        EXPECT_EQ(gTold, tell ? std::vector<std::string>{"content/test.xml, line 2: \"12x,3\" in attribute \"at\" of \"b\" "
                                                         "is not a number"}
                              : std::vector<std::string>{});
    }
}

TEST(LoaderXml, BrokenDocumentsReportAndFindNothing)
{
    struct Case {
        const char* xml;
        int row;
    };
    const Case cases[] = {
        {"<a>\n<b></a>", 2},     // mismatched end tag
        {"<a>\n  <b/>\n", 1},    // cut short: the root is never closed (told where it opens)
        {"", 0},                 // nothing at all
        {"<a x='1\n", 1},        // cut inside an attribute
    };
    for (const Case& c : cases) {
        Loaded doc(c.xml);
        VFS::LoaderXml& ar = doc.archive;
        EXPECT_TRUE(ar.HasError()) << c.xml;
        EXPECT_STRNE(ar.ErrorText(), "") << c.xml;
        if (c.row) {
            EXPECT_EQ(ar.ErrorRow(), c.row) << c.xml;
        }
        EXPECT_FALSE(ar.enterSection("a"));
        EXPECT_FALSE(ar.enterNextSection());
        ar.leaveSection();
        ar.leaveSection();
        EXPECT_FALSE(ar.enterSection("b"));
        ar.leaveSection();
    }
}

std::string Repeat(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Deep documents are refused, however the nesting hides behind constructs that hold markup
// (comments, quoted values, CDATA sections, instructions); an instruction that never ends
// holds all that follows it.
TEST(LoaderXml, DeepDocumentsAreRefusedNotRecursedInto)
{
    const std::string deep = Repeat("<a>", 100000);
    const std::string half = Repeat("<a>", 200);
    const std::string closes = Repeat("</a>", 200);
    const std::string tooDeep = "elements nested deeper than 256";
    const std::pair<std::string, std::string> cases[] = {
        {deep, tooDeep},
        {"<r><!--" + closes + "-->" + half + half, tooDeep},
        {"<r>" + half + "<b c=\"" + closes + "\"/>" + half, tooDeep},
        {"<r>" + half + "<![CDATA[" + closes + "]]>" + half, tooDeep},
        {"<r>" + half + "<?pi " + closes + "?>" + half, tooDeep},
        {"<?x>" + deep + "?>", "the file holds no element"},
    };
    for (const auto& [xml, error] : cases) {
        Loaded doc(xml);
        EXPECT_TRUE(doc.archive.HasError()) << xml.substr(0, 40);
        EXPECT_EQ(doc.archive.ErrorText(), error) << xml.substr(0, 40);
        EXPECT_FALSE(doc.archive.enterSection("a"));
    }
    Loaded fine("<?xml version='1.0'?><!-- <a><a> --><r>" + half + "<![CDATA[<a>]]>" + closes + "</r>");
    EXPECT_FALSE(fine.archive.HasError()) << fine.archive.ErrorText();
}

// Each attribute is checked against the ones before it: wide elements are refused.
TEST(LoaderXml, ElementsWithVeryManyAttributesAreRefused)
{
    std::string wide = "<a";
    for (int i = 0; i < 60000; ++i)
        wide += " a" + std::to_string(i) + "='1'";
    Loaded doc(wide + "/>");
    EXPECT_TRUE(doc.archive.HasError());
    EXPECT_STREQ(doc.archive.ErrorText(), "more than 1024 attributes on the element \"a\"");
}

// A document read in whole blocks ends exactly at its buffer; a UTF-8 lead byte as its
// last byte must not make the parser step past it.
TEST(LoaderXml, ALeadByteAtTheVeryEndIsNotReadPast)
{
    std::string xml = "<?xml version=\"1.0\"?><a>";
    xml += std::string(16384 - xml.size() - 1, 'x') + "\xF0";
    Loaded doc(xml);
    EXPECT_TRUE(doc.archive.HasError());
}

std::vector<std::string> gReports;
void Collect(const char* text) { gReports.emplace_back(text); }

// Sections beyond the cursor stack are entered as not found, and leaving them keeps
// the walk balanced. The first element that is not read for it is told once, at its line
// (by name or by order alike); a name that is not there is not.
TEST(LoaderXml, NestingBeyondTheCursorStackStaysBalancedAndIsTold)
{
    std::string xml;
    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        xml += "<a d='" + std::to_string(i) + "'>\n";
    for (int i = 0; i < levels; ++i)
        xml += "</a>";
    const std::string told = "content/test.xml, line 31: the element \"a\" is nested deeper than 30 elements; it is "
                             "not read, nor anything inside it";
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook(&Collect);
    struct Case {
        bool byName;
        const char* deepName;  // asked for past the cap
        bool tellsDepth;
    };
    for (const Case c : {Case{true, "a", true}, Case{false, "a", true}, Case{true, "b", false}}) {
        SCOPED_TRACE(std::string(c.byName ? "by name " : "in order ") + c.deepName);
        gReports.clear();
        Loaded doc(xml);
        VFS::LoaderXml& ar = doc.archive;
        ASSERT_FALSE(ar.HasError());
        int entered = 0;
        for (int i = 0; i < 30; ++i)
            entered += (c.byName ? ar.enterSection("a") : ar.enterNextSection()) ? 1 : 0;
        EXPECT_EQ(entered, 30);
        for (int i = 30; i < levels; ++i)
            EXPECT_FALSE(c.byName ? ar.enterSection(c.deepName) : ar.enterNextSection());
        EXPECT_EQ(gReports, c.tellsDepth ? std::vector<std::string>{told} : std::vector<std::string>{});
        EXPECT_EQ(ar.Told(), c.tellsDepth);
        int depth = -1;
        EXPECT_FALSE(VFS::TryReadIntAttr(ar, "d", depth));
        for (int i = 0; i < levels - 1; ++i)
            ar.leaveSection();
        EXPECT_TRUE(VFS::TryReadIntAttr(ar, "d", depth));
        EXPECT_EQ(depth, 0);
    }
    tesk::SetContentErrorHook(previous);
}

} // namespace
