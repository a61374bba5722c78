// What the level's methods charge to the script for the work that grows with the level: a
// method that finds its object by name walks all the level's objects, and drawImage of a
// picture not yet drawn reads and decodes it, charged as it goes. A level of many objects and
// pictures shows both charges, so that an endless loop over either is stopped by the budget
// after few rounds, and a large picture shows that one load is stopped part way.
#include "../GAME/LevelTestSupport.h"
#include "ScriptTestSupport.h"
#include "core/TempFolder.h"
#include "core/TestDataFiles.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Vfs.h"

#include <sqworkmeter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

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

constexpr int kLargeSide = 2048;
constexpr int kNoiseSide = 1024;

void WriteJpeg(const std::filesystem::path& path, int side)
{
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_stdio_dest(&compress, file);
    compress.image_width = JDIMENSION(side);
    compress.image_height = JDIMENSION(side);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_start_compress(&compress, TRUE);
    std::vector<JSAMPLE> row(size_t(side) * 3, 128);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW at = row.data();
        jpeg_write_scanlines(&compress, &at, 1);
    }
    jpeg_finish_compress(&compress);
    std::fclose(file);
    jpeg_destroy_compress(&compress);
}

// Large pictures in the level's folder: plain ones whose files are small and whose decoding is
// long (a PNG, a PNG with its alpha picture, a JPEG), and one of noise whose file is long to read.
void WriteLargePictures(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "_datadirs" / "locations" / "bay" / "crowd";
    auto plain = Fendle::MemoryImage::Create(kLargeSide, kLargeSide, Fendle::Image::PFxRGBA);
    ASSERT_TRUE(plain);
    for (const char* name : {"large.png", "masked.png", "masked_.png"})
        ASSERT_TRUE(tesk::SavePNG(nstd::string((folder / name).string().c_str()), plain.get()));
    WriteJpeg(folder / "large.jpg", kLargeSide);
    auto noise = Fendle::MemoryImage::Create(kNoiseSide, kNoiseSide, Fendle::Image::PFxRGBA);
    ASSERT_TRUE(noise);
    auto* pixels = static_cast<uint32_t*>(noise->GetBits(false));
    uint32_t state = 12345;
    for (size_t i = 0; i < size_t(kNoiseSide) * kNoiseSide; ++i)
        pixels[i] = state = state * 1664525u + 1013904223u;
    ASSERT_TRUE(tesk::SavePNG(nstd::string((folder / "noise.png").string().c_str()), noise.get()));
}

class LevelChargeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteCrowdLevel(root.Path());
        WriteMore(root.Path());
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

    // Content a test of its own adds to the level's folder before the data folders are mounted.
    virtual void WriteMore(const std::filesystem::path&) {}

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

// A picture drawn for the first time is read and decoded under the script's budget, a part at a
// time: a budget far smaller than the load stops the script within one part of it, with nothing
// listed, told or kept, and the same picture loads whole once the budget allows it.
class LargePictureChargeTest : public LevelChargeTest {
protected:
    void WriteMore(const std::filesystem::path& folder) override { WriteLargePictures(folder); }
};

TEST_F(LargePictureChargeTest, DrawImageIsStoppedWithinAPartOfItsLoad)
{
    constexpr SQInteger kDecoded = SQInteger(kLargeSide) * kLargeSide * 4 / SQ_WORK_BYTES_PER_TICK;
    constexpr SQInteger kRead = SQInteger(kNoiseSide) * kNoiseSide * 4 / SQ_WORK_BYTES_PER_TICK;
    constexpr SQInteger kBudget = 16 * sqwork::Meter::kPartTicks;
    static_assert(8 * kBudget < kDecoded && 2 * kBudget < kRead, "the loads are far larger than the budget");
    // A part, and the row that may take the charge past it.
    constexpr SQInteger kWithinAPart = sqwork::Meter::kPartTicks + kLargeSide * 4 / SQ_WORK_BYTES_PER_TICK;
    struct Case {
        const char* what;
        const char* file;
        int side;
    };
    const Case cases[] = {
        {"a PNG decoded", "large.png", kLargeSide},
        {"a PNG with its alpha picture decoded", "masked.png", kLargeSide},
        {"a JPEG decoded", "large.jpg", kLargeSide},
        {"a PNG whose file is read", "noise.png", kNoiseSide},
    };
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    script->Run("::at <- Vec3(1, 1, 0);");
    for (const Case& c : cases) {
        const std::string draw = std::string("::crowd.drawImage(\"locations/bay/crowd/") + c.file + "\", ::at);";
        objtest::ErrorWatch watch;
        // Called on the machine itself, so that the budget's stop is read before the host resets
        // it; a loop after the call, so that a charge the native leaves to the next tick is told.
        HSQUIRRELVM v = vm.Handle();
        const std::string code = draw + " for (local i = 0; i < 2; ++i) {}";
        const SQInteger top = sq_gettop(v);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), SQInteger(code.size()), "large", SQTrue)));
        sq_pushroottable(v);
        sq_setcallbudget(v, kBudget);
        sq_call(v, 1, SQFalse, SQTrue);
        // The pages the load took from the system are charged when the budget's slice ends; the
        // work past the budget is what is left.
        const SQInteger past = sq_getcallbudgetpast(v) - sq_getfreshpages(v) * SQ_WORK_TICKS_PER_FRESH_PAGE;
        sq_setcallbudget(v, 0);
        sq_settop(v, top);
        ASSERT_EQ(scripttest::Errors().size(), 1u) << c.what << ": the budget did not stop the load";
        EXPECT_NE(scripttest::Errors()[0].find("its budget of instructions"), std::string::npos) << c.what;
        scripttest::Errors().clear();
        EXPECT_LE(past, kWithinAPart) << c.what << ": charged " << past << " ticks past the budget at once";
        EXPECT_TRUE(crowd->ScriptImages().Entries().empty()) << c.what;
        EXPECT_TRUE(objtest::Errors().empty()) << c.what << ": " << objtest::Errors().front();

        script->Run(draw);
        EXPECT_TRUE(scripttest::Errors().empty()) << c.what << ": " << scripttest::Errors().front();
        ASSERT_EQ(crowd->ScriptImages().Entries().size(), 1u) << c.what;
        EXPECT_EQ(crowd->ScriptImages().Entries()[0].image->GetWidth(), c.side) << c.what;
        crowd->clearImages();
    }
}

} // namespace

namespace {

// A native whose charge spends the budget stops the script as it returns, even when it goes on
// and returns a value: the stop is told once at the script's line that called it, and no later
// statement runs. Each native runs under budgets from far below its work to past it, so that
// stops fall in the charges it makes (its argument's, its own, its result's).
TEST_F(LargePictureChargeTest, ANativeThatSpendsTheBudgetStopsAtItsOwnLine)
{
    struct Case {
        const char* what;
        const char* call;
    };
    const Case cases[] = {
        {"a path helper's charge before its walk", "VFS.AddSlash(::long)"},
        {"the normalizer's charge before its walk", "VFS.Normalize(::long, \"base\")"},
        {"drawImage's load", "::crowd.drawImage(\"locations/bay/crowd/large.png\", ::at)"},
        {"a text native", "::long.tolower()"},
    };
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    // A text of 1 MB, made with no budget to speak of.
    script->Run("::at <- Vec3(1, 1, 0); ::after <- 0; ::long <- \"a/\"; for (local i = 0; i < 19; ++i) ::long += ::long;");
    ASSERT_EQ(script->Int("::long.len()"), 1 << 20);
    for (const Case& c : cases) {
        // A loop after the call, so that a stop left to the next tick would be told there.
        const std::string code =
            std::string("::after = 0;\nlocal r = ") + c.call + ";\n::after = 1;\nfor (local i = 0; i < 2; ++i) {}\n";
        int stops = 0;
        bool ran = false;
        for (SQInteger budget = 64; !ran && budget < (SQInteger(1) << 24); budget += budget / 2) {
            scripttest::Errors().clear();
            // Called on the machine itself, so that whether the budget stopped the call is read
            // before the host resets it.
            HSQUIRRELVM v = vm.Handle();
            const SQInteger top = sq_gettop(v);
            ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), SQInteger(code.size()), "stop", SQTrue)));
            sq_pushroottable(v);
            sq_setcallbudget(v, budget);
            sq_call(v, 1, SQFalse, SQTrue);
            const bool spent = sq_callbudgetspent(v);
            sq_setcallbudget(v, 0);
            sq_settop(v, top);
            const std::string where = std::string(c.what) + " under " + std::to_string(budget);
            if (!spent) {
                ran = true;
                EXPECT_TRUE(scripttest::Errors().empty()) << where << ": " << scripttest::Errors().front();
                EXPECT_EQ(script->Int("::after"), 1) << where;
                break;
            }
            ++stops;
            ASSERT_EQ(scripttest::Errors().size(), 1u) << where << ": the stop was not told";
            EXPECT_NE(scripttest::Errors()[0].find("its budget of instructions"), std::string::npos)
                << where << ": " << scripttest::Errors()[0];
            EXPECT_EQ(std::string(Sqwrap::ScriptErrorLocation().c_str()), "stop line 2")
                << where << ": the stop was told past the native";
            EXPECT_EQ(script->Int("::after"), 0) << where << ": the script ran on past the native";
        }
        EXPECT_TRUE(ran) << c.what << ": never ran to its end";
        EXPECT_GT(stops, 2) << c.what;
        crowd->clearImages();
    }
}

} // namespace

namespace {

// The pictures a script draws are held for it: their decoded pixels count against its memory
// bound while the level keeps them. A picture that would take the script past the bound is told
// once as too much memory and not kept; the script's next call plays on, and clearImages gives
// the pixels back.
TEST_F(LargePictureChargeTest, DrawnPicturesCountAgainstTheScriptMemoryBound)
{
    constexpr size_t kSmall = size_t(kPictureSide) * kPictureSide * 4;
    constexpr size_t kLarge = size_t(kLargeSide) * kLargeSide * 4;
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    HSQUIRRELVM v = vm.Handle();
    script->Run("::at <- Vec3(1, 1, 0);");
    const size_t before = sq_getmemoryused(v);
    vm.SetMemoryBound(before + kLarge / 2);

    script->Run("::crowd.drawImage(\"locations/bay/crowd/p0.png\", ::at);");
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    // The scripts' own objects come and go by some bytes around the pictures.
    constexpr size_t kSlack = 4096;
    EXPECT_GE(sq_getmemoryused(v) + kSlack, before + kSmall) << "the small picture's pixels were not counted";
    const std::string error = script->Error("::crowd.drawImage(\"locations/bay/crowd/large.png\", ::at);");
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
    scripttest::Errors().clear();
    ASSERT_EQ(crowd->ScriptImages().Entries().size(), 1u) << "the picture over the bound was kept";
    EXPECT_LT(sq_getmemoryused(v), before + kLarge / 2);
    EXPECT_EQ(script->Int("1 + 1"), 2);

    crowd->clearImages();
    EXPECT_LT(sq_getmemoryused(v), before + kSmall) << "clearImages kept the pixels counted";

    vm.SetMemoryBound(Sqwrap::VM::kMemoryBound);
    script->Run("::crowd.drawImage(\"locations/bay/crowd/large.png\", ::at);");
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    ASSERT_EQ(crowd->ScriptImages().Entries().size(), 1u);
    EXPECT_GE(sq_getmemoryused(v) + kSlack, before + kLarge);
    // The level's end gives them back as well.
    crowd.reset();
    EXPECT_LT(sq_getmemoryused(v), before + kSmall) << "the level's end kept the pixels counted";
}

} // namespace
