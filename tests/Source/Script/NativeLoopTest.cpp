// A script that calls one native without end, a content author's mistake: whatever the native
// (the sandbox's file natives, the readers of content files, the level's methods, a sort with a
// script comparator), the budget of the call stops it, the game is told once, and every call
// was charged at least what its work costs.
#include "../GAME/LevelTestSupport.h"
#include "ReefTestSupport.h"
#include "core/TempFolder.h"
#include "core/TestDataFiles.h"
#include "sqwrap/ScriptSandbox.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A tenth of the game's budget.
constexpr SQInteger kBudget = 1'000'000;

constexpr SQInteger File(uint64_t calls) { return Sqwrap::FileWorkTicks(calls); }
constexpr SQInteger kBound = Sqwrap::kBoundCallTicks;
// The reef's objects, which a method that takes a name walks.
constexpr SQInteger kReefObjects = 3;
// The reef's script compiled: its text is longer than this.
constexpr SQInteger kReefScript = 500 * SQ_WORK_TICKS_PER_SOURCE_BYTE;

struct Loop {
    const char* name;
    // Run before the loop, without a budget.
    const char* setup;
    // The body of the endless loop; ::n counts its rounds (or the comparator's calls).
    const char* body;
    // What one round costs at least.
    SQInteger ticks;
    // The scripts' folder holds the most entries it may (the folder's count then reads them all).
    bool fullFolder = false;
};


const Loop kLoops[] = {
    {"file written", "", "++::n; file(\"probe.txt\", \"w\").close();", File(4)},
    {"file written into a full folder", "", "++::n; try { file(\"new/probe.txt\", \"w\"); } catch (e) {}", File(2), true},
    {"content file read", "", "++::n; file(\"locations/bay/reef/Reef.nut\", \"r\").close();", File(8)},
    {"missing content file", "", "++::n; try { file(\"locations/none.txt\", \"r\"); } catch (e) {}", File(7)},
    {"rename", "file(\"a.txt\", \"w\").close();", "++::n; rename(\"a.txt\", \"b.txt\"); rename(\"b.txt\", \"a.txt\");", File(6)},
    {"remove", "", "++::n; try { remove(\"none.txt\"); } catch (e) {}", File(2)},
    {"writeclosuretofile", "::f <- function() { return 1; };", "++::n; writeclosuretofile(\"c.cnut\", ::f);", File(5)},
    {"writeclosuretofile into a full folder", "::f <- function() { return 1; };",
     "++::n; try { writeclosuretofile(\"new.cnut\", ::f); } catch (e) {}", File(5), true},
    {"loadfile", "", "++::n; loadfile(\"locations/bay/reef/Reef.nut\");", File(3) + kReefScript},
    {"dofile", "", "++::n; dofile(\"locations/bay/reef/Reef.nut\");", File(3) + kReefScript},
    {"file positions", "::w <- file(\"pos.bin\", \"wb+\"); ::w.writen(1, 'i');",
     "++::n; ::w.seek(0); ::w.tell(); ::w.len(); ::w.eos(); ::w.flush();", File(9)},
    {"writen and readn in turn", "::w <- file(\"turn.bin\", \"wb+\");",
     "++::n; ::w.writen(1, 'b'); ::w.seek(0); ::w.readn('b');", File(3)},
    {"XML reader", "", "++::n; VFS.Reader(\"locations/bay/reef/gameobjects.xml\");", File(3)},
    // A look-up by name is charged each child or attribute it walks through.
    {"XML reader's look for a section among 512", "::r <- VFS.Reader(\"readers/many.xml\"); ::r.enterSection(\"Many\");",
     "++::n; ::r.resetSection(); ::r.enterSection(\"none\"); ::r.leaveSection();", 3 * kBound + 513},
    {"XML reader's look for an attribute among 256",
     "::r <- VFS.Reader(\"readers/many.xml\"); ::r.enterSection(\"Many\"); ::r.enterSection(\"a\");",
     "++::n; ::r.attrib(\"none\");", kBound + 256},
    {"file copy", "", "++::n; VFS.DoSysFileCopy(\"copy.txt\", \"locations/bay/reef/Reef.nut\");", File(9)},
    {"desktop folder", "", "++::n; VFS.GetSysDesktopPath();", File(3)},
    {"drawImage of a missing picture", "::at <- Vec3(1, 1, 0);",
     "++::n; reef.level.drawImage(\"locations/bay/reef/none.png\", ::at);", kBound + File(4)},
    {"drawImage cleared", "::at <- Vec3(1, 1, 0);",
     "++::n; reef.level.drawImage(\"locations/bay/reef/star.png\", ::at); reef.level.clearImages();", 2 * kBound + File(4)},
    {"setColor", "::c <- Color(1, 2, 3, 4);", "++::n; reef.level.setColor(\"buoy\", ::c);", kBound + kReefObjects},
    {"setState", "", "++::n; reef.level.setState(\"buoy\", \"high\");", kBound + kReefObjects},
    {"getPos of no object", "", "++::n; reef.level.getPos(\"none\");", kBound + kReefObjects},
    {"a value made", "", "++::n; Vec3(1, 2, 3);", kBound},
    {"a value's member read", "::at <- Vec3(1, 2, 3);", "++::n; ::at.x;", kBound},
    // One of the cheapest natives: its call alone is charged.
    {"a native of the library", "", "++::n; sin(1.0);", SQ_WORK_TICKS_PER_NATIVE_CALL},
    {"sort with a script comparator over 200,000 entries",
     "::a <- array(200000, 0); foreach (i, _ in ::a) ::a[i] = (i * 7919) % 200000;",
     "::a.sort(function(x, y) { ++::n; return x <=> y; });", SQ_WORK_TICKS_PER_CALLBACK},
};

class NativeLoopTest : public scripttest::ReefTest {
protected:
    // A user-data folder of its own, whose scripts' folder holds twenty files, or as many
    // entries as it may.
    static void FreshUserData(const TempFolder& home, bool full)
    {
        const std::filesystem::path scripts = UseUserData(home);
        for (size_t i = 0; i < (full ? Sqwrap::kScriptFolderEntries : 20); ++i)
            WriteWholeFile((scripts / ("old" + std::to_string(i))).string(), "old");
    }
};

TEST_F(NativeLoopTest, AnEndlessLoopOverANativeIsStoppedByTheBudgetAndToldOnce)
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    for (const Loop& loop : kLoops) {
        TempFolder home;
        FreshUserData(home, loop.fullFolder);
        vm.SetCallBudget(0);
        script->Run(std::string("::n <- 0; ") + loop.setup);
        ASSERT_TRUE(scripttest::Errors().empty()) << loop.name << ": " << scripttest::Errors().front();
        vm.SetCallBudget(kBudget);
        // The deadline only a safety net: the budget stops the loop.
        vm.SetCallDeadline(scripttest::kDeadlineNetMs);
        script->Run(std::string("while (true) { ") + loop.body + " }");
        vm.SetCallBudget(0);
        vm.SetCallDeadline(0);
        ASSERT_EQ(scripttest::Errors().size(), 1u) << loop.name;
        EXPECT_NE(scripttest::Errors()[0].find("the script ran past its budget of instructions"), std::string::npos)
            << loop.name << ": " << scripttest::Errors()[0];
        const long long rounds = script->Int("::n");
        EXPECT_GT(rounds, 0) << loop.name;
        EXPECT_LE(rounds, kBudget / loop.ticks + 1) << loop.name << ": the rounds were charged less than their work";
        script->Run("::w <- null; ::a <- null; ::r <- null; collectgarbage();");
        scripttest::Errors().clear();
    }
}

} // namespace
