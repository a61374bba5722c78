// Saving beside and renaming over: the new bytes replace the file only when every step
// worked, and a failure names the step and the system's reason.
#include "tesk/core/SafeSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "core/TempFolder.h"

// Runs the plain success path: the bytes are written to a neighbour named after the target plus
// ".tmp", which is then renamed over it. The missing ".tmp" at the end shows that it was moved,
// not copied.
TEST(SafeSaveTest, TheNewBytesReplaceTheFileAndNothingIsLeftBeside)
{
    TempFolder folder;
    const std::string target = folder / "save.xml";
    WriteWholeFile(target, "old");
    const tesk::SaveResult result = tesk::SaveFileSafely(nstd::string(target.c_str()), std::string("new"));
    EXPECT_TRUE(result.Saved());
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST(SafeSaveTest, EachFailingStepLeavesThePreviousFileAndSaysWhy)
{
    TempFolder folder;
    const std::string target = folder / "save.xml";
    WriteWholeFile(target, "old");
    struct Case {
        const char* name;
        // Held as a function so that the save runs inside the loop, after the folder it needs has
        // been created, and so that one case can be run again at the end.
        std::function<tesk::SaveResult()> save;
        const char* reason;
    } cases[] = {
        {"no folder to write in",
         [&] { return tesk::SaveFileSafely(nstd::string((folder / "gone/save.xml").c_str()), std::string("new")); },
         "could not create"},
        {"an encoder that fails",
         [&] {
             // The encoder overload is given the path to write to, which is the file beside the
             // target: "half" lands there and the target keeps "old". Setting errno before
             // returning false supplies the cause for the result.
             return tesk::SaveFileSafely(nstd::string(target.c_str()), [](const std::string& host) {
                 WriteWholeFile(host, "half");
                 errno = ENOSPC;
                 return false;
             });
         },
         "could not write"},
        {"a folder in the target's place",
         [&] { return tesk::SaveFileSafely(nstd::string((folder / "taken").c_str()), std::string("new")); },
         "could not replace"},
    };
    // The folder inside makes "taken" non-empty, so a file cannot be renamed over it. Writing
    // taken.tmp works, and the save fails at the last step.
    std::filesystem::create_directories(folder / "taken/inside");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tesk::SaveResult result = c.save();
        EXPECT_EQ(result.outcome, tesk::SaveResult::kFailed);
        // rfind with position 0 tests for a prefix: the reason has to begin with the failed step,
        // while the system's part after it may vary.
        EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << result.reason;
        EXPECT_EQ(ReadWholeFile(target), "old");
        EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(folder / "taken.tmp"));
    }
    // Runs the failing encoder once more to check the parts: ENOSPC becomes the system's text, and
    // the reason is the step, a colon and that cause.
    const tesk::SaveResult full = cases[1].save();
    EXPECT_EQ(full.cause, "No space left on device");
    EXPECT_EQ(full.reason, full.step + ": " + full.cause);
}

// A check that says no stands for a process ended before the rename.
TEST(SafeSaveTest, AReplaceRefusedLeavesTheTargetAndTheNewFileBesideIt)
{
    TempFolder folder;
    const std::string target = folder / "save.xml";
    WriteWholeFile(target, "old");
    const tesk::SaveResult result =
        tesk::SaveFileSafely(nstd::string(target.c_str()), std::string("new"), [](const nstd::string&) { return false; });
    // Stopped is kept apart from failed: a failed save removes its ".tmp", whereas a stopped one
    // leaves it with the complete new bytes.
    EXPECT_EQ(result.outcome, tesk::SaveResult::kStopped);
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(ReadWholeFile(target + ".tmp"), "new");
}
