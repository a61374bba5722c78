// The start-tag reader of the game's small files, given the elements its reader takes: every other
// element is told once at its line, with its parent and what it may be, and is passed over with
// all it holds; the reading goes on after it.
#include <gtest/gtest.h>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "GAME/CISpyObjList.h"
#include "Hints/LocationHint.h"
#include "core/VfsFixture.h"
#include "tesk/core/ContentErrors.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

class ContentXmlTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        vfstest::VfsTest::SetUp();
        gTold.clear();
        tesk::ForgetNamesTold();
        mPrevious = SetContentErrorListener(&Collect);
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        vfstest::VfsTest::TearDown();
    }
    void Put(const std::string& file, const std::string& text)
    {
        vfstest::WriteFile(Dirs() / file, text);
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
    ContentErrorListener mPrevious = nullptr;
};

// The start tags a reader given rules is handed, as "Parent/Name".
std::vector<std::string> Walk(const char* file, tesk::ElementRules rules)
{
    ContentXmlReader reader;
    std::vector<std::string> seen;
    if (!reader.Open(tesk::vfs::Path(file)))
        return seen;
    reader.Takes(std::move(rules));
    while (reader.NextStartTag()) {
        // A book's title is read (an attribute no reader asks for is told).
        reader.Attribute("title", tesk::kText);
        seen.push_back(std::string(reader.Element().GetSection().c_str()) + "/" + reader.Element().GetValue().c_str());
    }
    return seen;
}

TEST_F(ContentXmlTest, AStartTagOutsideTheRulesIsToldOnceAndPassedOverWithWhatItHolds)
{
    Put("shelf.xml", "<Shelf>\n"
                     "  <Book title=\"a\"/>\n"
                     "  <Bok title=\"b\"><Book title=\"inside\"/></Bok>\n"
                     "  <Book title=\"c\"><Page/></Book>\n"
                     "</Shelf>\n");
    const tesk::ElementRules rules{{"", "Shelf"}, {"Shelf", "Book"}, {"Shelf", "Box"}, {"Book", "Page"}};
    EXPECT_EQ(Walk("shelf.xml", rules),
              (std::vector<std::string>{"/Shelf", "Shelf/Book", "Shelf/Book", "Shelf/Book/Page"}));
    EXPECT_EQ(gTold, std::vector<std::string>{
                         "shelf.xml, line 3: element \"Bok\" is not read in \"Shelf\" (it may be: Book, Box)"});

    // The top element misspelt: nothing of the file reaches the reader, and it is told once.
    gTold.clear();
    Put("top.xml", "<Shelve>\n<Book/>\n</Shelve>\n");
    EXPECT_TRUE(Walk("top.xml", rules).empty());
    EXPECT_EQ(gTold, std::vector<std::string>{
                         "top.xml, line 1: element \"Shelve\" is not read at the top of the file (it may be: Shelf)"});

    // Without rules every start tag is handed on, as before.
    gTold.clear();
    EXPECT_EQ(Walk("top.xml", {}).size(), 2u);
    EXPECT_TRUE(gTold.empty());
}

// The readers of the hint file and the find list, each given one element misspelt: one report
// naming the file, the line, the element, its parent and what it may be.
TEST_F(ContentXmlTest, TheHintAndFindListReadersTellAMisspeltElement)
{
    Put("locations/Shore/Hint.xml", "<Hint>\n"
                                    "  <State name=\"arrive\" level=\"Shore\">\n"
                                    "    <Dialog path=\"hint_boatman.xml\"/>\n"
                                    "    <Objet name=\"boatman\"/>\n"
                                    "  </State>\n"
                                    "</Hint>\n");
    {
        LocationHint hint("locations/Shore");
        ASSERT_EQ(hint.GetStates().size(), 1u);
        EXPECT_TRUE(hint.GetStates()[0].objects.empty());
        EXPECT_EQ(hint.GetStates()[0].dialogs.size(), 1u) << "the reading goes on";
    }
    EXPECT_EQ(gTold, std::vector<std::string>{"locations/Shore/Hint.xml, line 4: element \"Objet\" is not read in "
                                              "\"State\" (it may be: Object, Dialog)"});

    gTold.clear();
    Put("locations/Shore/Loft/ISpy.xml", "<GameObjects>\n"
                                         "  <BackToLevl LevelName=\"Shore\"/>\n"
                                         "  <Group name=\"G\"><Object name=\"shell\"/></Group>\n"
                                         "</GameObjects>\n");
    CISpyObjList list;
    EXPECT_TRUE(list.Load(nullptr, "locations/Shore/Loft/"));
    ASSERT_EQ(gTold.size(), 1u);
    EXPECT_EQ(gTold[0].rfind("locations/Shore/Loft/ISpy.xml, line 2: element \"BackToLevl\" is not read in "
                             "\"GameObjects\" (it may be: BackToLevel,",
                             0),
              0u)
        << gTold[0];
}

} // namespace
