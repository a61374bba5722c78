// A dialog file's texts and answers name their ids in the location's dialog strings: one the
// table lacks is told once, with the dialog file, the element's line and the id, when the dialog
// is read; the dialog shows all the same.
#include "Dialogs/BlackBarManager.h"
#include "Events/ContentError.h"
#include "core/VfsFixture.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gTold;

class Host : public DialogHost {
public:
    bool IsPlayActive() override { return true; }
    Fendle::TPoint<int> GetCursorPos() override { return {-1, -1}; }
};

class DialogNamesTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        mPrevious = SetContentErrorListener([](const char* text) { gTold.push_back(text); });
        gTold.clear();
        tesk::ForgetNamesTold();
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        VfsTest::TearDown();
    }

    ContentErrorListener mPrevious = nullptr;
};

TEST_F(DialogNamesTest, AnIdTheLocationsDialogStringsLackIsToldOnceWhereTheDialogNamesIt)
{
    vfstest::WriteFile(Dirs() / "strings/Dialogs/Location_Shore.str.xml",
                       "<StringTable><String id=\"hello\" text=\"Ahoy.\"/><String id=\"yes\" text=\"Yes.\"/>"
                       "</StringTable>");
    vfstest::WriteFile(Dirs() / "d/talk.xml",
                       "<Dialog>\n<Text id=\"hello\"/>\n<Text id=\"helo\"/>\n</Dialog>\n");
    vfstest::WriteFile(Dirs() / "d/face.xml", "<Dialog>\n<Text id=\"hello\" SGxObj=\"objs/nope/portrait\"/>\n</Dialog>\n");
    vfstest::WriteFile(Dirs() / "d/ask.xml",
                       "<Dialog>\n<Text id=\"hello\"/>\n<ChoiceList>\n<Line id=\"yes\"/>\n<Line id=\"nope\"/>\n"
                       "</ChoiceList>\n</Dialog>\n");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    Host host;
    boost::intrusive_ptr<BlackBarManager> manager(new BlackBarManager);
    manager->SetHost(&host);
    manager->LoadLocationStrings("Shore");
    const struct {
        const char* path;
        const char* told;
    } cases[] = {
        {"d/talk.xml", "talk.xml, line 3: string id \"helo\" names nothing in the string table "},
        {"d/ask.xml", "ask.xml, line 5: string id \"nope\" names nothing in the string table "},
        // A text's portrait, told with the dialog's names, not by the scene's loader.
        {"d/face.xml", "face.xml, line 2: scene \"objs/nope/portrait\" names nothing (no file objs/nope/portrait.xml)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        gTold.clear();
        GameEvent_Dialog record;
        record.path = row.path;
        Ovek::GenerateEvent(record);
        EXPECT_TRUE(manager->IsDialogActive()) << "the dialog shows all the same";
        manager->ShowAll(true);
        ASSERT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
        EXPECT_NE(gTold[0].find(row.told), std::string::npos) << gTold[0];
    }
    // Played again, the dialog tells nothing more.
    gTold.clear();
    GameEvent_Dialog again;
    again.path = "d/face.xml";
    Ovek::GenerateEvent(again);
    manager->ShowAll(true);
    EXPECT_TRUE(gTold.empty()) << gTold.front();
}

} // namespace
