// What the level's methods charge to the script for the work that grows with the level: a
// method that finds its object by name walks all the level's objects, and drawImage of a
// picture not yet drawn decodes it. A level of many objects and pictures shows both charges, so
// that an endless loop over either is stopped by the budget after few rounds.
#include "../GAME/LevelTestSupport.h"
#include "ScriptTestSupport.h"
#include "core/TempFolder.h"
#include "core/TestDataFiles.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Vfs.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;
using scripttest::GameScript;

constexpr int kObjects = 2000;
constexpr int kPictures = 64;
constexpr int kPictureSide = 256;

// The level "crowd" of the location "bay": many objects without pictures, a script that hands
// the level to the tests, and pictures it has not drawn yet.
void WriteCrowdLevel(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "_datadirs" / "locations" / "bay" / "crowd";
    std::filesystem::create_directories(folder);
    std::ofstream scene(folder / "gameobjects.xml");
    scene << "<Scene>\n  <GameObjects>\n";
    for (int i = 0; i < kObjects; ++i)
        scene << "    <GameObject name=\"o" << i << "\" type=\"ClickObj\"><Collision><CollisionRect center=\"1 1\" "
              << "wh=\"2 2\"/></Collision></GameObject>\n";
    scene << "  </GameObjects>\n  <ScriptObj path=\"locations/bay/crowd/Crowd\"/>\n</Scene>\n";
    std::ofstream(folder / "Crowd.nut") << "class Crowd { constructor(board) { ::crowd <- board; } }\n";
    auto picture = Fendle::MemoryImage::Create(kPictureSide, kPictureSide, Fendle::Image::PFxRGBA);
    ASSERT_TRUE(picture);
    const std::string first = (folder / "p0.png").string();
    ASSERT_TRUE(tesk::SavePNG(nstd::string(first.c_str()), picture.get()));
    for (int i = 1; i < kPictures; ++i)
        std::filesystem::copy_file(first, folder / ("p" + std::to_string(i) + ".png"));
}

class LevelChargeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteCrowdLevel(root.Path());
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.Path().c_str(), true));
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        script = std::make_unique<GameScript>();
        location.cursor = new Level_Cursor("bay");
        crowd = FinishedLevel(location, Desc("crowd"));
        location.current = crowd.get();
        ASSERT_EQ(crowd->Objects().size(), size_t(kObjects));
        ASSERT_FALSE(crowd->Script().IsNull());
    }
    void TearDown() override
    {
        crowd.reset();
        location.cursor.reset();
        script.reset();
        tesk::vfs::Shutdown();
        vfstest::MountTestData();
    }

    // Runs the endless loop under the budget: the rounds it made (::n) before the budget stopped it.
    long long RoundsWithin(SQInteger budget, const std::string& body)
    {
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        script->Run("::n <- 0; ::at <- Vec3(1, 1, 0);");
        vm.SetCallBudget(budget);
        vm.SetCallDeadline(scripttest::kDeadlineNetMs);
        script->Run("while (true) { ++::n; " + body + " }");
        vm.SetCallBudget(0);
        vm.SetCallDeadline(0);
        EXPECT_EQ(scripttest::Errors().size(), 1u) << body;
        if (!scripttest::Errors().empty()) {
            EXPECT_NE(scripttest::Errors()[0].find("its budget of instructions"), std::string::npos)
                << scripttest::Errors()[0];
        }
        scripttest::Errors().clear();
        return script->Int("::n");
    }

    TempFolder root;
    TestLocation location;
    std::unique_ptr<GameScript> script;
    Level_BoardPtr crowd;
};

TEST_F(LevelChargeTest, AMethodThatFindsItsObjectByNameIsChargedEachObjectOfTheLevel)
{
    constexpr SQInteger kBudget = 1'000'000;
    constexpr SQInteger kPerCall = Sqwrap::kBoundCallTicks + kObjects;
    // A name that no object has: the whole level is looked through, at every call.
    for (const char* call : {"::crowd.getPos(\"none\");", "::crowd.setAlpha(\"none\", 1);",
                             "::crowd.setState(\"none\", \"high\");"}) {
        const long long rounds = RoundsWithin(kBudget, call);
        EXPECT_GT(rounds, 0) << call;
        EXPECT_LE(rounds, kBudget / kPerCall + 1) << call << ": the walk over the objects was charged less";
    }
}

TEST_F(LevelChargeTest, DrawImageIsChargedThePictureItDecodes)
{
    // Each round draws a picture not drawn before: its look into the file system and its
    // decoded pixels are charged.
    constexpr SQInteger kDecoded = SQInteger(kPictureSide) * kPictureSide * 4 / SQ_WORK_BYTES_PER_TICK;
    constexpr SQInteger kPerRound = Sqwrap::kBoundCallTicks + Sqwrap::FileWorkTicks(4) + kDecoded;
    // As much as new pictures would take, were the decoding not charged.
    constexpr SQInteger kBudget = (kPictures - 1) * (Sqwrap::kBoundCallTicks + Sqwrap::FileWorkTicks(4));
    static_assert(kBudget / (Sqwrap::kBoundCallTicks + Sqwrap::FileWorkTicks(4)) < kPictures,
                  "without the decoding's charge the loop would run out of new pictures");
    const long long rounds =
        RoundsWithin(kBudget, "::crowd.drawImage(\"locations/bay/crowd/p\" + (::n % 64) + \".png\", ::at);");
    EXPECT_GT(rounds, 0);
    EXPECT_LE(rounds, kBudget / kPerRound + 1) << "the decoded pictures were charged less than their pixels";
}

} // namespace
