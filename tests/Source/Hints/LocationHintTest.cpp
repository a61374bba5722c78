// The location's hint states: reading, switching by event and by saved name.
#include <gtest/gtest.h>

#include "Events/GameEventRecords.h"
#include "Hints/LocationHint.h"
#include "core/VfsFixture.h"
#include "tesk/core/Generator.h"

namespace {

class LocationHintTest : public vfstest::VfsTest {
protected:
    void Put(const std::string& text)
    {
        vfstest::WriteFile(Dirs() / "locations/Shore/Hint.xml", text);
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
};

constexpr const char* kHints =
    "<Hint>\n"
    "  <State name=\"arrive\" level=\"Shore\">\n"
    "    <Dialog path=\"hint_boatman.xml\"/><Object name=\"boatman\"/>\n"
    "  </State>\n"
    "  <State name=\"journal\" level=\"Cottage\" spend_hint=\"no\">\n"
    "    <Object name=\"desk\"/><Object name=\"journal\"/>\n"
    "  </State>\n"
    "  <State name=\"arrive\" level=\"Elsewhere\"><Dialog path=\"late.xml\"/></State>\n"
    "  <State name=\"lamp\" spend_hint=\"false\"/>\n"
    "  <Other><State name=\"nested\"/></Other>\n"
    "</Hint>\n";

TEST_F(LocationHintTest, StatesReadInFileOrderAndFollowTheStory)
{
    Put(kHints);
    LocationHint hint("locations/Shore");
    ASSERT_EQ(hint.GetStates().size(), 3u);
    // A second state of a used name adds none; its children go to the state last appended.
    const HintStateRecord& journal = hint.GetStates()[1];
    EXPECT_EQ(journal.level, "Cottage");
    EXPECT_EQ(journal.objects.size(), 2u);
    ASSERT_EQ(journal.dialogs.size(), 1u);
    EXPECT_EQ(journal.dialogs[0], "late.xml");
    // Only the exact text "false" keeps a hint from being charged.
    EXPECT_TRUE(journal.spend_hint);
    EXPECT_FALSE(hint.GetStates()[2].spend_hint);

    ASSERT_NE(hint.GetCurrentState(), nullptr);
    EXPECT_EQ(hint.GetCurrentState()->name, "arrive");
    EXPECT_EQ(hint.GetCurrentState()->dialogs[0], "hint_boatman.xml");
    Ovek::GenerateEvent(GameEvent_HintState{"journal"});
    EXPECT_EQ(hint.GetCurrentState()->name, "journal");
    // A name no state has changes nothing.
    Ovek::GenerateEvent(GameEvent_HintState{"nested"});
    EXPECT_EQ(hint.GetCurrentState()->name, "journal");
    hint.SelectState("lamp");
    EXPECT_EQ(hint.GetCurrentState()->name, "lamp");

    GameEvent_Success_Hint success;
    success.names = {"Shore.shell", "Shore.feather"};
    Ovek::GenerateEvent(success);
    EXPECT_EQ(hint.GetLastSuccessHint().size(), 2u);
}

TEST_F(LocationHintTest, WithoutAFileThereIsNoState)
{
    Put("<Hint><State name=\"arrive\"/></Hint>");
    LocationHint hint("locations/Nowhere");
    EXPECT_EQ(hint.GetCurrentState(), nullptr);
    Ovek::GenerateEvent(GameEvent_HintState{"arrive"});
    EXPECT_EQ(hint.GetCurrentState(), nullptr);
}

} // namespace
