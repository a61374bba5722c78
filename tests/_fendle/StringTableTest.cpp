// String tables: loading through the pull parser, lookup rules and load failures.
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/Vfs.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes small XML documents to a temporary file, parses them into a string table, and checks both
// the result of the load and the text that lookups by id return. The fixture holds one table for a
// whole test, so a test that loads several documents puts a new table in its place before each
// load. Failed loads are checked through lookups too, because entries read before the failure stay
// usable.
class StringTableTest : public ::testing::Test {
protected:
    // Must run before Load, which hands the parser a vfs path. The test framework builds a new
    // fixture for each test, so Init and Shutdown pair up once per test.
    void SetUp() override { tesk::vfs::Init(); }
    void TearDown() override { tesk::vfs::Shutdown(); }

    // Loads the document into the table; returns what Load returned.
    bool Load(const std::string& document)
    {
        WriteWholeFile(mFolder / "table.xml", document);
        // The parser dies when this method returns, so later lookups can rely only on what the
        // table itself holds.
        Fendle::XMLParser parser;
        EXPECT_TRUE(parser.OpenFile(tesk::vfs::Path((mFolder / "table.xml").c_str(), true)));
        return mTable.Load(parser);
    }

    std::string Get(const char* id) { return mTable.Get(id).str(); }

    TempFolder mFolder;
    StringTable mTable;
};

TEST_F(StringTableTest, LookupRules)
{
    ASSERT_TRUE(Load("<?xml version=\"1.0\"?>\n"
                     "<!-- comments before the table are skipped -->\n"
                     "<StringTable NotFoundString=\"?\" EmptyString=\"(none)\">\n"
                     "  <String text=\"first, no id\"/>\n"
                     "  <String id=\"Title\" text=\"Gullrock\"/>\n"
                     "  <String id=\"zeta\" text=\"last\"/>\n"
                     "  <String id=\"Alpha\">from content</String>\n"
                     "  <String id=\"#x\" text=\"hash word\"/>\n"
                     "</StringTable>\n"));
    struct Case {
        const char* id;
        const char* text;
    };
    // Positions count from 0 in document order and include the entry without an id, so "#1" is
    // Title. "#3abc" uses its leading digits and reaches Alpha at position 3, while "#x" has no
    // digits and is matched as an ordinary id. Ids must match whole: one letter short or one
    // trailing space is a miss.
    const Case cases[] = {
        {"Title", "Gullrock"},      {"TITLE", "Gullrock"},     {"title", "Gullrock"},
        {"ZETA", "last"},           {"alpha", "from content"}, {"#0", "first, no id"},
        {"#1", "Gullrock"},         {"#12", "?#12"},           {"#3abc", "from content"},
        {"#x", "hash word"},        {"", "(none)"},            {"missing", "?missing"},
        {"Titl", "?Titl"},          {"Title ", "?Title "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.id), c.text) << c.id;
    // The number is not checked against the size: a table of five still answers 12. A caller has
    // to compare the index with Size() before using it.
    EXPECT_EQ(mTable.FindIndex("#12"), 12);
    EXPECT_EQ(mTable.FindIndex("nothing"), -1);
    EXPECT_EQ(mTable.Size(), 5);
}

TEST_F(StringTableTest, NotFoundTextWithAndWithoutTheId)
{
    struct Case {
        const char* attributes;
        const char* missing;
    };
    // With no attributes the not-found text is empty and the id is still added, so a miss returns
    // the id alone. Only the "no" and "FALSE" rows drop it.
    const Case cases[] = {
        {"", "gone"},
        {" NotFoundString=\"?\"", "?gone"},
        {" NotFoundString=\"?\" NotFoundAddId=\"no\"", "?"},
        {" NotFoundString=\"?\" NotFoundAddId=\"FALSE\"", "?"},
        {" NotFoundString=\"?\" NotFoundAddId=\"yes\"", "?gone"},
    };
    for (const Case& c : cases) {
        mTable = StringTable();
        ASSERT_TRUE(Load(std::string("<StringTable") + c.attributes + "><String id=\"a\" text=\"b\"/></StringTable>"));
        EXPECT_EQ(Get("gone"), c.missing) << c.attributes;
    }
}

TEST_F(StringTableTest, ManyIdsAreFoundThroughTheSortedList)
{
    std::string document = "<StringTable>";
    // Written from 299 down to 0, so document order is far from sorted order. Sorted as text,
    // ID_10 also comes before ID_2, so a search that relied on the order of the numbers would
    // miss.
    for (int i = 299; i >= 0; --i)
        document += "<String id=\"ID_" + std::to_string(i) + "\" text=\"t" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(Load(document + "</StringTable>"));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(Get(("id_" + std::to_string(i)).c_str()), "t" + std::to_string(i));
}

TEST_F(StringTableTest, LoadFailuresKeepWhatWasRead)
{
    struct Case {
        const char* document;
        const char* firstText;
    };
    const Case cases[] = {
        // A comment between two entries ends the load; the first entry is still found.
        {"<StringTable><String id=\"k\" text=\"v\"/><!-- note --><String id=\"j\" text=\"w\"/></StringTable>", "v"},
        {"<StringTable><String id=\"k\" text=\"v\"/><Other/></StringTable>", "v"},
        {"<StringTable><String id=\"k\" text=\"v\"/><?pi?></StringTable>", "v"},
        {"<StringTable><String id=\"k\" text=\"v\"/>", "v"},
        {"<Other><String id=\"k\" text=\"v\"/></Other>", "k"},
    };
    for (const Case& c : cases) {
        mTable = StringTable();
        EXPECT_FALSE(Load(c.document)) << c.document;
        // In the last case the root element has another name, so nothing is read and the miss
        // returns the id "k" itself.
        EXPECT_EQ(Get("k"), c.firstText) << c.document;
    }
}

} // namespace
