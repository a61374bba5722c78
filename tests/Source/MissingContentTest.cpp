// Files the game needs, missing: each reader tells its file once, naming it, and goes on
// without it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "FlowTestSupport.h"
#include "GAME/Penalty.h"
#include "GAME/ToSGxObj.h"
#include "Game/VisualMode/OrbLight.h"
#include "InGame/HelpWidget.h"
#include "LocationLoadingScreen.h"
#include "Settings/LocationDesc.h"

namespace {

std::vector<std::string> gTold;

class MissingContentTest : public flowtest::FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        gTold.clear();
        mPrevious = SetContentErrorListener([](const char* text) { gTold.emplace_back(text); });
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        FlowTest::TearDown();
    }

private:
    ContentErrorListener mPrevious = nullptr;
};

TEST_F(MissingContentTest, EachReaderTellsItsMissingFileOnceNamingIt)
{
    // A location whose description is there but not its string table.
    Write("locations/cove/Location.xml", "<Location><Levels/></Location>");
    props["ParalaxLoadingBarObj"] = nstd::string("objs/loading/none.xml");
    Start();
    const struct {
        const char* reader;
        std::function<void()> read;
        std::vector<std::string> told;
    } cases[] = {
        {"orb light",
         [] { boost::intrusive_ptr<OrbLight> orb(new OrbLight); },
         {"locations/!Orb/ray.obj.xml: the orb's ray scene is missing",
          "locations/!Orb/Orb/orb.obj.xml: the orb's scene is missing"}},
        {"penalty",
         [] {
             PenaltyPtr penalty(new Penalty);
             penalty->SetEnabled(true);
         },
         {"objs/Penalty/penalty.obj.xml: the penalty's effect scene is missing"}},
        {"help",
         [] { boost::intrusive_ptr<HelpWidget> help(new HelpWidget(tesk::vfs::Path("objs/help/map.xml"), nullptr)); },
         {"objs/help/map.xml: the level's help scene is missing"}},
        // A level object's scene is a name of the level's content, told with its line when the
        // level is read: made, the missing scene tells nothing more.
        {"level object",
         [] {
             boost::intrusive_ptr<ToSGxObj> item(new ToSGxObj);
             item->path = "lamp";
             EXPECT_FALSE(item->CreateNode("locations/cove/", nullptr));
         },
         {}},
        {"loading screen",
         [] { boost::intrusive_ptr<LocationLoadingScreen> screen(new LocationLoadingScreen(nullptr)); },
         {"objs/loading/none.xml: the loading bar scene is missing"}},
        {"location",
         [] {
             LocationDesc cove;
             EXPECT_TRUE(cove.Load(tesk::vfs::Path("locations"), "cove"));
             LocationDesc bay;
             EXPECT_FALSE(bay.Load(tesk::vfs::Path("locations"), "bay"));
         },
         {"strings/cove.str.xml: the location's string table is missing",
          "locations/bay/Location.xml: the location's description is missing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        gTold.clear();
        c.read();
        EXPECT_EQ(gTold, c.told);
    }
}

} // namespace
