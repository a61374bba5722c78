// Answer lists: the layout of the offered lines, the edges of their rectangles, and the
// remembered enable flags against the file's.
#include "Dialogs/ChoiceList.h"
#include "../Gui/GuiTestFont.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every character 6 pixels wide; lines 20 pixels high with no spacing.
class TallFont : public guitest::StepFont {
public:
    TallFont()
    {
        mHeight = 20;
        mLineSpacing = 0;
    }
};

// Loads one ChoiceList section and returns what Load says, which is false when the list has no
// frame picture. The vector goes in with the flags already remembered and comes back with the
// lines newly met. EXPECT_TRUE is used because gtest's ASSERT macros can't stand in a function
// that returns a value.
bool LoadList(ChoiceList& list, const std::string& xml, const StringTable* strings,
              tesk::vector<DialogChoiceListRecord::Line>& stored)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("d/talk.xml"));
    EXPECT_TRUE(ar.enterSection("ChoiceList"));
    const bool framed = list.Load(ar, strings, "d/talk.xml", stored);
    ar.leaveSection();
    return framed;
}

TEST(ChoiceListTest, LinesAreLaidOutAroundThePositionAndTheirRightAndBottomEdgesAreOutside)
{
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    strings->Add(std::string(50, 'a').c_str(), "a1");  // 300 pixels, the widest
    strings->Add("short", "a2");
    strings->Add("mid mid", "a3");
    strings->Finish();
    TallFont font;
    boost::intrusive_ptr<ChoiceList> list(new ChoiceList);
    // The font has to be set before loading, since loading measures and places the lines.
    list->SetFont(&font);
    tesk::vector<DialogChoiceListRecord::Line> stored;
    EXPECT_FALSE(LoadList(*list, "<ChoiceList><Line id=\"a1\"/><Line id=\"a2\"/><Line id=\"a3\"/></ChoiceList>",
                          strings.get(), stored))
        << "no frame picture: the dialog drops the list";
    const tesk::vector<ChoiceLine>& lines = list->Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The file gives no position, so the block is centred on 512,384. The widest answer has 50
        // characters of 6 pixels, so x is 512 - 300 / 2 = 362, and the shorter answers get the
        // same width.
        EXPECT_EQ(lines[i].x, 362);
        EXPECT_EQ(lines[i].w, 300);
        EXPECT_EQ(lines[i].h, 20);
        // Three lines of 20 pixels make 60, so the first starts at 384 - 30 = 354 and the next two
        // at 374 and 394.
        EXPECT_EQ(lines[i].y, 354 + 20 * int(i));
    }
    EXPECT_EQ(list->Width(), 300);
    nstd::string id;
    // Left and top edges belong to a line: 362,374 is the first pixel of the second one.
    EXPECT_TRUE(list->HitTest({362, 374}, id));
    EXPECT_EQ(id, "a2");
    EXPECT_FALSE(list->HitTest({662, 360}, id)) << "the right edge is outside";
    // Row 393 is the last of the second line, which covers 374 to 393.
    EXPECT_TRUE(list->HitTest({400, 393}, id));
    EXPECT_FALSE(list->HitTest({400, 414}, id)) << "the last line's bottom edge is outside";
    list->UpdatePointed({400, 380});
    EXPECT_TRUE(lines[1].pointed);
    EXPECT_FALSE(lines[0].pointed);
}

TEST(ChoiceListTest, RememberedFlagsWinAndNewLinesAreRemembered)
{
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    strings->Add("one", "a1");
    strings->Add("two", "a2");
    strings->Finish();
    TallFont font;
    tesk::vector<DialogChoiceListRecord::Line> stored{{"a1", false}};
    boost::intrusive_ptr<ChoiceList> list(new ChoiceList);
    list->SetFont(&font);
    LoadList(*list, "<ChoiceList><Line id=\"a1\" enable=\"true\"/><Line id=\"a2\" enable=\"false\"/><Line/></ChoiceList>",
             strings.get(), stored);
    EXPECT_TRUE(list->Lines().empty()) << "a1 switched off before, a2 off in the file";
    // The remembered a1 is matched, not added again; a2 and the line without an id are appended
    // after it.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_FALSE(stored[0].enable);
    EXPECT_EQ(stored[1].id, "a2");
    EXPECT_FALSE(stored[1].enable);

    // Without a string table no answer is offered, whatever the flags.
    stored = {{"a1", true}};
    // A fresh list, so that the empty result can't be left over from the load above.
    boost::intrusive_ptr<ChoiceList> plain(new ChoiceList);
    plain->SetFont(&font);
    LoadList(*plain, "<ChoiceList><Line id=\"a1\"/></ChoiceList>", nullptr, stored);
    EXPECT_TRUE(plain->Lines().empty());
}

} // namespace
