// Tests of the names a content file gives: recorded by kind with file and line as the archive
// reads them, looked up by a resolver, told once; and the completeness log that sees a value
// read without a kind.
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr tesk::NameKind kRoom{"room", "among the rooms"};
constexpr tesk::NameKind kUnlooked{"unlooked", ""};

std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

struct ToldFixture : ::testing::Test {
    void SetUp() override
    {
        gTold.clear();
        tesk::ForgetNamesTold();
        mPrevious = tesk::SetContentErrorHook(Collect);
    }
    void TearDown() override { tesk::SetContentErrorHook(mPrevious); }
    tesk::ContentErrorHook mPrevious = nullptr;
};

using ContentNames = ToldFixture;

const char* const kDoors = "<Doors>\n"
                           "  <Door to=\"hall\" label=\"Front\"/>\n"
                           "  <Door\n     to=\"attic\" label=\"Up\"/>\n"
                           "  <Door to=\"attic\"/>\n"
                           "</Doors>\n";

// Reads every door's "to" as a room and its "label" as a text.
tesk::NameUses ReadDoors()
{
    tesk::NameUses uses;
    tesk::CollectNames collect(uses);
    std::istringstream in(kDoors);
    VFS::LoaderXml ar(in, tesk::vfs::Path("rooms\\doors.xml"));
    ar.enterSection("Doors");
    while (ar.enterSection("Door")) {
        nstd::string to;
        nstd::string label;
        VFS::ReadNameAttr(ar, "to", kRoom, to);
        VFS::ReadNameAttr(ar, "label", tesk::kText, label);
        ar.leaveSection();
    }
    ar.leaveSection();
    return uses;
}

TEST_F(ContentNames, ANameIsRecordedWithItsKindFileAndTheLineOfItsStartTag)
{
    const tesk::NameUses uses = ReadDoors();
    ASSERT_EQ(uses.Uses().size(), 3u) << "texts that name nothing are not recorded";
    EXPECT_EQ(uses.Uses()[0].kind, &kRoom);
    EXPECT_EQ(uses.Uses()[0].name, "hall");
    EXPECT_EQ(uses.Uses()[0].line, 2);
    EXPECT_EQ(uses.Uses()[1].line, 3) << "the line of the start tag, not of the attribute";
    EXPECT_NE(uses.Uses()[0].file.find("doors.xml"), std::string::npos);
}

TEST_F(ContentNames, AResolverTellsEachNameThatNamesNothingOnceAndNotWhatPointsIntoAnUnsoundFile)
{
    const tesk::NameUses uses = ReadDoors();
    tesk::NameResolver resolver;
    int asked = 0;
    resolver.Define(kRoom, [&](const tesk::NameUse& use, std::string&) {
        ++asked;
        return use.name == "hall" ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
    });
    EXPECT_EQ(resolver.Resolve(uses), 2);
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(gTold.size(), 1u) << "the same name twice in one file is told once";
    EXPECT_NE(gTold[0].find("line 3: room \"attic\" names nothing among the rooms"), std::string::npos) << gTold[0];

    gTold.clear();
    tesk::ForgetNamesTold();
    resolver.Define(kRoom, [](const tesk::NameUse&, std::string&) { return tesk::NameFound::kUnsound; });
    EXPECT_EQ(resolver.Resolve(uses), 0);
    EXPECT_TRUE(gTold.empty());
}

// One fault, one report: the parser's report of a fault marks its file from the fault's line
// on; the names the file gives there, and every name that points into it (whatever the
// resolver, and however the path is written), are not told again.
TEST_F(ContentNames, AFileToldNotSoundGivesOneReportForTheNamesItGivesAndThosePointingIntoIt)
{
    tesk::NameUses uses;
    {
        tesk::CollectNames collect(uses);
        // Line 4's tag is swallowed by the stray "<", and the reading goes on past it.
        std::istringstream in("<Doors>\n  <Door to=\"cellar\"/>\n  <Door to=\"hall\"/>\n  < Door to=\"x\"/>\n"
                              "  <Door to=\"attic\"/>\n</Doors>\n");
        VFS::LoaderXml ar(in, tesk::vfs::Path("rooms\\doors.xml"));
        ar.enterSection("Doors");
        while (ar.enterSection("Door")) {
            nstd::string to;
            VFS::ReadNameAttr(ar, "to", kRoom, to);
            ar.leaveSection();
        }
        ar.leaveSection();
    }
    ASSERT_EQ(gTold.size(), 1u) << "the parser's report";
    EXPECT_NE(gTold[0].find("doors.xml, line 4"), std::string::npos) << gTold[0];
    EXPECT_TRUE(tesk::FileToldUnsound("./Rooms//doors.xml", 4));
    EXPECT_FALSE(tesk::FileToldUnsound("rooms/doors.xml", 3)) << "before its fault the file is sound";

    tesk::NameResolver resolver;
    resolver.Define(kRoom, [](const tesk::NameUse& use, std::string&) {
        return use.name == "hall" ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
    });
    // The rooms a plan names lie in the doors file.
    constexpr tesk::NameKind kDoor{"door", "among the doors"};
    int asked = 0;
    resolver.Define(kDoor, tesk::PointingInto("./rooms\\Doors.xml", [&asked](const tesk::NameUse&, std::string&) {
                        ++asked;
                        return tesk::NameFound::kMissing;
                    }));
    tesk::NameUses plan;
    plan.Add({&kDoor, "front", "plan.xml", 7, ""});
    for (const tesk::NameUse& use : plan.Uses())
        uses.Add(use);
    resolver.Resolve(uses);
    ASSERT_EQ(gTold.size(), 2u) << gTold.back();
    EXPECT_NE(gTold[1].find("line 2: room \"cellar\" names nothing"), std::string::npos) << gTold[1];
    EXPECT_EQ(asked, 0) << "a name pointing into the file is not looked up";
}

// A folder told missing holds every file below it; a file that left something it names unmade
// keeps its own names told, while the names pointing into it that find nothing are not.
TEST_F(ContentNames, AFolderToldMissingAndAFileLeftIncompleteAreNotToldAgain)
{
    tesk::MarkFileUnsound("wings/East/");
    EXPECT_TRUE(tesk::FileToldUnsound("./wings/east//rooms.xml"));
    EXPECT_TRUE(tesk::FileToldUnsound("wings\\East\\Hall\\doors.xml", 3));
    EXPECT_FALSE(tesk::FileToldUnsound("wings/eastern/rooms.xml"));
    EXPECT_FALSE(tesk::FileToldUnsound("wings/rooms.xml"));

    constexpr tesk::NameKind kRoom{"room", "among the rooms"};
    tesk::MarkFileIncomplete("plan.xml");
    EXPECT_FALSE(tesk::FileToldUnsound("plan.xml", 1)) << "its own names are still told";
    tesk::NameResolver resolver;
    resolver.Define(kRoom, tesk::PointingInto("./Plan.xml", [](const tesk::NameUse& use, std::string&) {
                        return use.name == "hall" ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
                    }));
    constexpr tesk::NameKind kDoor{"door", "among the doors"};
    resolver.Define(kDoor, [](const tesk::NameUse&, std::string&) { return tesk::NameFound::kMissing; });
    tesk::NameUses uses;
    uses.Add({&kRoom, "hall", "doors.xml", 2, ""});
    uses.Add({&kRoom, "cellar", "doors.xml", 3, ""});
    uses.Add({&kDoor, "back", "plan.xml", 4, ""});
    EXPECT_EQ(resolver.Resolve(uses), 1);
    ASSERT_EQ(gTold.size(), 1u) << gTold.back();
    EXPECT_NE(gTold[0].find("plan.xml, line 4: door \"back\" names nothing"), std::string::npos) << gTold[0];

    gTold.clear();
    tesk::ForgetNamesTold();
    EXPECT_FALSE(tesk::FileToldUnsound("wings/east/rooms.xml"));
    EXPECT_EQ(resolver.Resolve(uses), 2) << "forgotten, the plan is complete again";
}

TEST_F(ContentNames, TheReadLogSeesValuesReadWithoutAKindAndNamesNoResolverLooksUp)
{
    tesk::ReadLog log;
    {
        tesk::NameUses uses;
        tesk::CollectNames collect(uses);
        std::istringstream in("<Box size=\"4\" tag=\"x\" holds=\"y\" sealed=\"1\"/>");
        VFS::LoaderXml ar(in, tesk::vfs::Path("box.xml"));
        ar.enterSection("Box");
        int size = 0;
        bool sealed = false;
        nstd::string tag;
        nstd::string holds;
        VFS::TryReadIntAttr(ar, "size", size);
        VFS::TryReadBoolAttr(ar, "sealed", sealed);
        // Entered by hand: a text whose reader says nothing of it.
        if (ar.enterAttrib("tag"))
            VFS::SerializeValue(ar.values(), tag);
        VFS::ReadNameAttr(ar, "holds", kUnlooked, holds);
        ar.leaveSection();
        tesk::NameResolver().Resolve(uses);
    }
    nstd::string lost;
    {
        std::istringstream in("<Box holds=\"z\"/>");
        VFS::LoaderXml ar(in, tesk::vfs::Path("box.xml"));
        ar.enterSection("Box");
        VFS::ReadNameAttr(ar, "holds", kRoom, lost);
    }
    std::set<std::string> undeclared;
    std::set<std::string> other;
    for (const tesk::ReadLogEntry& entry : log.Entries()) {
        if (std::string(entry.what) == "read" && entry.kind == nullptr)
            undeclared.insert(entry.element + "@" + entry.attribute);
        else if (std::string(entry.what) != "read")
            other.insert(std::string(entry.what) + ":" + entry.attribute);
    }
    EXPECT_EQ(undeclared, (std::set<std::string>{"Box@tag"}));
    EXPECT_EQ(other, (std::set<std::string>{"unresolved:y", "uncollected:z"}));
}

} // namespace
