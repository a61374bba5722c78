// A level script that goes wrong in the real program, played headless: the Lamp Room's script
// replaced by one that takes more memory every frame, or by one that does not compile. The
// game reports each once as a content error (in the log and the error list, with the place of
// a syntax error) and goes on playing the room.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using programtest::Count;
using programtest::SampleRun;

// The Lamp Room reached, one thing of its find list clicked a while later.
const std::string kToTheLampRoom = programtest::kUpToTheLampRoom +
                                   "40000 click 296 500\n"
                                   "42000 capture lamp.png\n"
                                   "43000 close\n";

// The room is played with its script past the memory bound: the log and the error list tell it
// once (at `where`, when given), and the room plays on to the end of the input script, its find
// list's parchment out on the panel.
void ExpectToldOnceAndTheRoomPlaysOn(SampleRun& run, const char* where)
{
    ASSERT_TRUE(run.Play(kToTheLampRoom)) << run.Log();
    const std::string& log = run.Log();
    programtest::ExpectInOrder(log, {"Flow: in-game board of lamp_room", "[SCRIPT-ERR] : not enough memory"});
    EXPECT_EQ(Count(log, "[SCRIPT-ERR] : not enough memory"), 1u) << log;
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "Script Runtime Error: not enough memory"), 1u) << errors;
    if (where) {
        EXPECT_NE(errors.find(where), std::string::npos) << errors;
    }
    const uint32_t parchment = programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650);
    EXPECT_GT(parchment >> 16, 0xD0u) << std::hex << parchment;
}

TEST(ScriptLimitsProgramTest, AScriptPastItsMemoryBoundIsToldOnceAndTheRoomPlaysOn)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-memory"));
    // No budget: the memory bound is what is tried, and the pages a frame takes afresh from the
    // system (more of them under the sanitizers) would spend the budget first.
    run.CommandPrefix("TESK_SCRIPT_BUDGET=0");
    // 16 MB more at every frame: the bound is passed within a second of the room.
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null;\n"
                  "  hoard = null;\n"
                  "  constructor(board) { level = board; hoard = []; }\n"
                  "  function onUpdate(dt) { hoard.push(array(1000000)); level.setAngle(\"beam\", hoard.len()); }\n"
                  "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, "LampRoom.nut line 5");
}

// A blob's bytes count: 16 MB more at every frame (for 40 frames at most, so that a bound that
// misses them cannot take the machine's memory), past a bound of 32 MB within a few frames.
TEST(ScriptLimitsProgramTest, BlobsCountAgainstTheMemoryBound)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-blobs"));
    // No budget: the memory bound is what is tried, and the pages a frame takes afresh from the
    // system (more of them under the sanitizers) would spend the budget first.
    run.CommandPrefix("TESK_SCRIPT_MEMORY=33554432 TESK_SCRIPT_BUDGET=0");
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null;\n"
                  "  hoard = null;\n"
                  "  constructor(board) { level = board; hoard = []; }\n"
                  "  function onUpdate(dt) { if (hoard.len() < 40) hoard.push(blob(16000000)); }\n"
                  "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, "LampRoom.nut line 5");
}

// What a script's objects hold besides themselves counts: closures with 200 default
// parameters, generators suspended inside 70 try blocks and regular expressions of 14 KB, kept
// at some 10 MB a frame for 20 frames at most (so that a bound that misses them cannot take the
// machine's memory), pass a bound of 32 MB within a few frames.
TEST(ScriptLimitsProgramTest, WhatScriptObjectsHoldCountsAgainstTheMemoryBound)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    std::string defaults = "function(";
    for (int i = 0; i < 200; ++i)
        defaults += (i ? ", a" : "a") + std::to_string(i) + " = " + std::to_string(i);
    defaults += ") {}";
    std::string traps = "function gen() { ";
    for (int i = 0; i < 70; ++i)
        traps += "try { ";
    traps += "yield 1;";
    for (int i = 0; i < 70; ++i)
        traps += " } catch (e) {}";
    traps += " }";
    SampleRun run(programtest::TempRunFolder("script-held"));
    // No budget: the memory bound is what is tried, and the pages a frame takes afresh from the
    // system (more of them under the sanitizers) would spend the budget first.
    run.CommandPrefix("TESK_SCRIPT_MEMORY=33554432 TESK_SCRIPT_BUDGET=0");
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; hoard = null; frames = 0; pattern = null;\n"
                  "  " + traps + "\n"
                  "  constructor(board) { level = board; hoard = []; pattern = \"a\"; while (pattern.len() < 14000) pattern += pattern; pattern = pattern.slice(0, 14000); }\n"
                  "  function onUpdate(dt) { if (frames++ < 20) for (local i = 0; i < 1000; ++i) { hoard.push(" + defaults +
                      "); local g = gen(); resume g; hoard.push(g); if (i % 160 == 0) hoard.push(regexp(pattern)); } }\n"
                      "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, "LampRoom.nut line 5");
}

// The room's update is one of the scripts' native functions, which the game calls itself:
// with the bound (32 MB here) reached in the room's constructor, the table it makes does not
// fit. The game is told once and plays on.
TEST(ScriptLimitsProgramTest, AnUpdateThatIsANativeRunningOutIsToldOnceAndTheRoomPlaysOn)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-native"));
    // No budget: the memory bound is what is tried, and the pages a frame takes afresh from the
    // system (more of them under the sanitizers) would spend the budget first.
    run.CommandPrefix("TESK_SCRIPT_MEMORY=33554432 TESK_SCRIPT_BUDGET=0");
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null;\n"
                  "  filler = null;\n"
                  "  onUpdate = null;\n"
                  "  constructor(board) {\n"
                  "    level = board;\n"
                  "    try { while (true) filler = [filler, array(100000)]; } catch (e) {}\n"
                  "    try { while (true) filler = {next = filler}; } catch (e) {}\n"
                  "    onUpdate = ::getstackinfos;\n"
                  "  }\n"
                  "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, nullptr);
}

// A script that draws 2000 more places of an image every frame without clearing them (for five
// frames) is stopped at the list's bound of 1024, told once; the places kept are drawn, the
// room plays on.
TEST(ScriptLimitsProgramTest, ImagesDrawnWithoutClearingStopAtTheListsBound)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-images"));
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; frames = 0;\n"
                  "  constructor(board) { level = board; }\n"
                  "  function onUpdate(dt) { if (frames++ < 5) for (local i = 0; i < 2000; ++i)\n"
                  "    level.drawImage(\"locations/lamp_room/LampRoom/spark.png\", Vec3(100 + i % 40 * 20, 60 + i / 40 * 8, 0)); }\n"
                  "}\n"}});
    ASSERT_TRUE(run.Play(kToTheLampRoom)) << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "drawImage: the level draws at most 1024 images"), 1u) << errors;
    EXPECT_NE(errors.find("LampRoom.nut line 5"), std::string::npos) << errors;
    const goldentest::CapturedPicture lamp(run.Frame("lamp.png"));
    EXPECT_GT(lamp.At(300, 650) >> 16, 0xD0u) << "the find list's parchment";
    // The first 1024 places (rows 0 to 25 of the grid) are drawn; the 1602nd (row 40, over the
    // night in the window) is not.
    EXPECT_GT(lamp.At(120, 100) >> 16, 0xC0u) << std::hex << lamp.At(120, 100);
    EXPECT_LT(lamp.At(140, 380) >> 16, 0x80u) << std::hex << lamp.At(140, 380);
}

// The scripts' own folder holds 16 MB and 512 files and folders at most, what an earlier run
// left there included: the writes, the files and the copy past them are each told once, the
// folder stays within its bounds and the player's game is saved beside it.
TEST(ScriptLimitsProgramTest, TheScriptsFolderStaysWithinItsBoundsAndTheSaveKeepsItsRoom)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-folder"));
    constexpr uint64_t kBound = 16u << 20;
    const programtest::fs::path folder = run.Data() / "scripts";
    programtest::fs::create_directories(folder / "earlier");
    // All but 4,001,000 bytes of the bound: four more files of a million bytes fit, a fifth not.
    const uint64_t earlier = kBound - 4'001'000;
    for (int i = 0; i < 4; ++i)
        std::ofstream(folder / "earlier" / ("part" + std::to_string(i)), std::ios::binary)
            << std::string(earlier / 4 + (i == 0 ? earlier % 4 : 0), 'e');
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; frames = 0;\n"
                  "  constructor(board) { level = board; }\n"
                  "  function onUpdate(dt) { frames++;\n"
                  "    if (frames <= 10) { local f = file(\"fill\" + frames + \".bin\", \"wb\"); f.writeblob(blob(1000000)); f.close(); }\n"
                  "    else if (frames <= 50) for (local i = 0; i < 20; ++i) file(\"empty/\" + frames + \"_\" + i, \"w\").close();\n"
                  "    else if (frames <= 60) VFS.DoSysFileCopy(\"copy\" + frames, \"locations/lamp_room/LampRoom/big.bin\");\n"
                  "  }\n"
                  "}\n"},
                 {"locations/lamp_room/LampRoom/big.bin", std::string(100000, 'b')}});
    ASSERT_TRUE(run.Play(kToTheLampRoom)) << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "the scripts' folder is full"), 3u) << errors;
    for (const char* line : {"LampRoom.nut line 5", "LampRoom.nut line 6", "LampRoom.nut line 7"})
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    uint64_t bytes = 0;
    uint64_t entries = 0;
    for (const auto& entry : programtest::fs::recursive_directory_iterator(folder)) {
        ++entries;
        if (entry.is_regular_file())
            bytes += entry.file_size();
    }
    EXPECT_LE(bytes, kBound);
    EXPECT_GE(bytes, kBound - 1000) << "four files of a million bytes were written";
    EXPECT_LE(entries, 512u);
    EXPECT_GE(entries, 500u);
    EXPECT_NE(run.Profile().find("lamp_room"), std::string::npos) << run.Profile();
    EXPECT_GT(programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650) >> 16, 0xD0u);
}

TEST(ScriptLimitsProgramTest, AScriptSyntaxErrorReachesTheErrorListWithItsLineAndColumn)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-syntax"));
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null;\n"
                  "  constructor(board) { level = board; }\n"
                  "  function onUpdate(dt) { local a = ; }\n"
                  "}\n"}});
    ASSERT_TRUE(run.Play(kToTheLampRoom)) << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "Script Compile Error: "), 1u) << errors;
    EXPECT_NE(errors.find("LampRoom.nut line = (4) column = ("), std::string::npos) << errors;
    EXPECT_NE(run.Log().find("Flow: in-game board of lamp_room"), std::string::npos) << run.Log();
}

// Compiling counts what the compiler takes while it works: a script compiling a 4 MB source
// (that ends in a syntax error) under a bound of 32 MB runs out of memory before it reaches
// the error, is told so once, gives the compiler's memory back and the room plays on.
TEST(ScriptLimitsProgramTest, CompilingABigSourceIsToldOnceAndTheRoomPlaysOn)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-compile"));
    // No budget: the memory bound is what is tried, and the pages a frame takes afresh from the
    // system (more of them under the sanitizers) would spend the budget first.
    run.CommandPrefix("TESK_SCRIPT_MEMORY=33554432 TESK_SCRIPT_BUDGET=0");
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; frames = 0; source = null;\n"
                  "  constructor(board) { level = board; source = \"a=1;\"; for (local i = 0; i < 20; ++i) source += source; }\n"
                  "  function onUpdate(dt) { if (frames++ < 5) compilestring(source + \"}\"); }\n"
                  "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, "LampRoom.nut line 4");
}

// Weak references count: 200,000 more at every frame, each of an object that is gone, stored
// in an array made long enough at the start (1.6 million places, 25.6 MB), pass a bound of
// 48 MB within eight frames. Uncounted, the references would leave the count where the array
// put it.
TEST(ScriptLimitsProgramTest, WeakReferencesCountAgainstTheMemoryBound)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-weakrefs"));
    // No budget: the tens of megabytes a frame takes afresh from the system are charged to it,
    // and under the sanitizers they spend it before the bound is reached.
    run.CommandPrefix("TESK_SCRIPT_MEMORY=50331648 TESK_SCRIPT_BUDGET=0");
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; frames = 0; hoard = null;\n"
                  "  constructor(board) { level = board; hoard = array(1600000); }\n"
                  "  function onUpdate(dt) { if (frames < 8) { local at = frames++ * 200000; for (local i = 0; i < 200000; ++i) hoard[at + i] = {}.weakref(); } }\n"
                  "}\n"}});
    ExpectToldOnceAndTheRoomPlaysOn(run, "LampRoom.nut line 4");
}

// A script that keeps opening one file of its folder without closing it (1100 handles, more
// than the process may hold) is stopped at the machine's bound of open files, told once; the
// room plays on and the player's game is saved.
TEST(ScriptLimitsProgramTest, AScriptHoldsABoundedNumberOfOpenFilesAndTheSaveSucceeds)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-files"));
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  level = null; frames = 0; hoard = null;\n"
                  "  constructor(board) { level = board; hoard = []; }\n"
                  "  function onUpdate(dt) { if (frames++ < 3) for (local i = 0; i < 1100; ++i) hoard.push(file(\"one.txt\", \"a\")); }\n"
                  "}\n"}});
    ASSERT_TRUE(run.Play(kToTheLampRoom)) << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "too many open files"), 1u) << errors;
    EXPECT_NE(errors.find("LampRoom.nut line 4"), std::string::npos) << errors;
    EXPECT_EQ(Count(run.Log(), "Too many open files"), 0u) << run.Log();
    EXPECT_NE(run.Profile().find("lamp_room"), std::string::npos) << run.Profile();
    EXPECT_GT(programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650) >> 16, 0xD0u);
}

} // namespace
