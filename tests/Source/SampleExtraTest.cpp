// The collector's edition of the sample game in the real program, played headless by input
// scripts in the edition's own folder ("game/ce", started with "-ard=cwd"): the main menu's
// extras book, its locked extra play, the in-game strategy guide sharing the page the player
// last read, and the extra play itself ("The Keeper's Tale") for a player whose story is done.
#include "ProgramRun.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = programtest::fs;
using programtest::CapturedPixel;
using programtest::ReadFile;

// One player's runs of the collector's edition: its user data ("GullrockLight_CE") and the
// captured frames stay in the folder between runs.
class EditionRun {
public:
    explicit EditionRun(const std::string& name)
        : mFolder(fs::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    ~EditionRun() { fs::remove_all(mFolder); }

    // "capture <name>" lines write into the run's folder; true when the game exits with 0.
    bool Play(const std::string& script)
    {
        std::string lines;
        for (size_t at = 0; at < script.size();) {
            size_t end = script.find('\n', at);
            if (end == std::string::npos)
                end = script.size();
            std::string line = script.substr(at, end - at);
            const size_t capture = line.find(" capture ");
            if (capture != std::string::npos)
                line = line.substr(0, capture + 9) + Frame(line.substr(capture + 9)).string();
            lines += line + "\n";
            at = end + 1;
        }
        std::ofstream(mFolder / "input.txt", std::ios::binary) << lines;
        const std::string command = "cd '" + (sampletest::kGameFolder / "ce").string() +
                                    "' && TESK_HEADLESS=1 APPDATA='" + (mFolder / "appdata").string() +
                                    "' ../vantrel -ard=cwd -script:" + (mFolder / "input.txt").string() +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        mLogs += ReadFile(Data() / "vantrel.log");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path Data() const { return mFolder / "appdata" / "Vantrel" / "GullrockLight_CE"; }
    fs::path Frame(const std::string& name) const { return mFolder / name; }
    const std::string& Log() const { return mLogs; }
    std::string Profile() const { return ReadFile(Data() / "0" / "Profile.xml"); }

private:
    fs::path mFolder;
    std::string mLogs;
};

bool EditionBuilt()
{
    return sampletest::SampleGameBuilt() && fs::exists(sampletest::kGameFolder / "ce" / "_datadirs" / "properties");
}

// A captured frame read once, for checks over many of its pixels.
class Picture {
public:
    explicit Picture(const fs::path& path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return;
        image.format = PNG_FORMAT_RGB;
        mBytes.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, mBytes.data(), 0, nullptr)) {
            mBytes.clear();
            return;
        }
        mWidth = int(image.width);
        mHeight = int(image.height);
    }
    bool Ready() const { return !mBytes.empty() && mWidth == 1024 && mHeight == 768; }
    const uint8_t* At(int x, int y) const { return mBytes.data() + (size_t(y) * size_t(mWidth) + size_t(x)) * 3; }
    // The mean of the three channels over a rectangle.
    double Mean(int x0, int y0, int w, int h) const
    {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                sum += (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0;
        return sum / (double(w) * h);
    }
    // The mean x of the reddish pixels of a rectangle (the swinging lamp's red cap and base);
    // -1 when there are none.
    double RedCentre(int x0, int y0, int w, int h) const
    {
        double sum = 0;
        int count = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (At(x, y)[0] > 20 && At(x, y)[0] * 2 > At(x, y)[1] * 3) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : -1.0;
    }
    // The x of the leftmost dark pixel (ink on parchment) of a rectangle; -1 when none.
    int LeftmostInk(int x0, int y0, int w, int h) const
    {
        for (int x = x0; x < x0 + w; ++x)
            for (int y = y0; y < y0 + h; ++y)
                if (At(x, y)[0] < 110)
                    return x;
        return -1;
    }
    // How many pixels of a rectangle are pale, as chalk is.
    int PaleCount(int x0, int y0, int w, int h) const
    {
        int count = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                count += At(x, y)[0] > 170 && At(x, y)[1] > 170 && At(x, y)[2] > 150;
        return count;
    }
    // How many of sixteen columns of a band hold a ripple's light blue.
    int RippleColumns(int y0, int h) const
    {
        int columns = 0;
        for (int column = 0; column < 16; ++column) {
            bool found = false;
            for (int y = y0; y < y0 + h && !found; ++y)
                for (int x = column * 64; x < column * 64 + 64 && !found; ++x)
                    found = At(x, y)[2] >= 95 && At(x, y)[2] > At(x, y)[0] + 20;
            columns += found;
        }
        return columns;
    }

private:
    std::vector<uint8_t> mBytes;
    int mWidth = 0;
    int mHeight = 0;
};

bool IsParchment(uint32_t rgb) { return (rgb >> 16) > 0xD0u && ((rgb >> 8) & 255) > 0xC0u; }

// The menu offers the extras book and, until the story is done, a dimmed extra play whose
// message says why and closes on its button. The book opens on its first page; a page turned
// there is where the in-game guide opens (the Shore's page, its sky in the picture), and the
// page turned in the guide is kept in the profile when it closes.
TEST(SampleExtraTest, TheEditionsExtrasBookAndGuideShareThePageTheKeeperLastRead)
{
    if (!EditionBuilt())
        GTEST_SKIP() << "the sample content is not built";
    EditionRun run("tesk-edition");
    ASSERT_TRUE(run.Play("1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
                         "10000 text Ida\n10100 key 13\n"
                         "10600 click 512 580\n"  // the keeper's tale, locked
                         "11000 capture locked.png\n"
                         "11200 click 512 440\n"  // its message's button
                         "11500 click 512 468\n"  // the extras book
                         "12000 capture extras.png\n"
                         "12200 click 794 676\n"  // the next page
                         "12800 click 852 60\n"   // closed
                         "13200 capture menu.png\n"
                         "14000 click 512 300\n14500 click 620 324\n14800 click 400 520\n"
                         "38000 click 512 440\n40000 click 512 440\n42000 click 512 440\n"
                         "44000 click 764 44\n"  // the display's guide button
                         "45000 capture guide.png\n"
                         "45300 click 794 676\n"  // the next page
                         "46000 click 852 60\n"   // closed
                         "46500 capture shore.png\n"
                         "47000 close\n"));
    EXPECT_NE(run.Log().find("Flow: in-game board of shore"), std::string::npos) << run.Log();

    // The message's dark panel over the menu; gone after its button.
    const uint32_t message = CapturedPixel(run.Frame("locked.png"), 300, 330);
    EXPECT_LT(message >> 16, 0x40u) << std::hex << message;
    EXPECT_GT(message & 255, message >> 16) << std::hex << message;
    EXPECT_GT(CapturedPixel(run.Frame("menu.png"), 300, 330) >> 16, 0x50u);

    // The book's parchment below its picture, which shows the night sky of the island.
    EXPECT_TRUE(IsParchment(CapturedPixel(run.Frame("extras.png"), 300, 560)));
    EXPECT_LT(CapturedPixel(run.Frame("extras.png"), 170, 215) >> 16, 0x40u);
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("menu.png"), 300, 560)));
    // The page's text has one straight left edge: its first line starts where the wrapped
    // lines below it start.
    const Picture extras(run.Frame("extras.png"));
    ASSERT_TRUE(extras.Ready());
    const int firstLine = extras.LeftmostInk(500, 165, 200, 26);
    const int below = extras.LeftmostInk(500, 193, 200, 140);
    EXPECT_GT(firstLine, 500);
    EXPECT_NEAR(firstLine, below, 2);

    // In play the guide opens at the page turned in the menu: the Shore under its grey sky.
    EXPECT_TRUE(IsParchment(CapturedPixel(run.Frame("guide.png"), 300, 560)));
    EXPECT_GT(CapturedPixel(run.Frame("guide.png"), 170, 215) >> 16, 0x60u);
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("shore.png"), 300, 560)));
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<GuideListNum>2</GuideListNum>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<ExtraPlayIsEnabled>0</ExtraPlayIsEnabled>"), std::string::npos) << profile;
}

// A player whose story is done, as the game keeps it: the extra play opens on the menu's
// next refresh.
void WriteFinishedStoryPlayer(const fs::path& data)
{
    fs::create_directories(data);
    tesk::vfs::Init();
    {
        ProfileManager profiles("Profiles.xml", tesk::vfs::Path(data.string().c_str(), true));
        profiles.SelectOrAddProfile(nstd::string("Ida"));
        ProfileGameState& state = profiles.GetCurrentProfileForWrite().gameState;
        state.StandartScene = 4;  // past the ending cut-scene, the story list's last entry
        state.Difficulty = 0;
        profiles.Save(true);
    }
    tesk::vfs::Shutdown();
}

// The keeper's tale for a player whose story is done: "ExtraPlay" starts it from the menu.
// The first visit: the bucket (a glint over the crab while it is carried) traps the crab
// and the key comes to hand (a glint on the cage's padlock); offered to the chart it goes
// back to its stone (the wrong place for it); taken again it opens the cage and lets the crab
// out. In the lamp's close-up the lens takes no click while shutters are over it; one shutter
// slides off, the close-up is shut and the game left. The second visit finds the tide in; the
// player's lantern shows the keeper's chalk marks while it is on; the chart now unbolts the
// lamp, which lights the cave while the display steps aside, and the close-up is
// done with; the keeper's letter shows in the light, the display comes back, and reading the
// letter ends the tale. The cave's own life throughout: the ship's lamp swinging from its
// hook, the jar leaning with its shelf, ripples across the whole pool.
TEST(SampleExtraTest, TheKeepersTaleOpensOnceTheStoryIsDoneAndItsLampLightsTheCave)
{
    if (!EditionBuilt())
        GTEST_SKIP() << "the sample content is not built";
    EditionRun run("tesk-keepers-tale");
    WriteFinishedStoryPlayer(run.Data());
    const std::string kToTheMenu = "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n";
    ASSERT_TRUE(run.Play(kToTheMenu + "10000 click 512 580\n"  // the keeper's tale
                         "23000 capture cave.png\n"
                         "23500 click 250 622\n"  // the bucket
                         "24000 capture bucket.png\n"
                         "24500 click 455 604\n"  // over the crab
                         "26000 capture caught.png\n"
                         "26500 click 110 470\n"  // the key offered to the chart
                         "27500 capture dropped.png\n"
                         "28000 click 520 610\n"  // the key again
                         "28800 click 820 420\n"  // onto the cage
                         "31000 click 512 339\n"  // the lens between two shutters
                         "31200 capture lamp.png\n"
                         "31500 click 512 294\n"  // the top shutter
                         "32500 click 752 584\n"  // the close-up's plate
                         "33500 capture opened.png\n"
                         "34000 close\n"));
    programtest::ExpectInOrder(run.Log(), {"Flow: main menu", "Flow: extra entry 0",
                                           "Flow: in-game board of keepers_tale"});
    std::string profile = run.Profile();
    for (const char* saved :
         {"<ExtraPlayIsEnabled>1</ExtraPlayIsEnabled>",
          "<Obj id=\"crab\" state=\"1\"",       // let out from under the bucket, off it went
          "<Obj id=\"key\" state=\"-1\"",       // used on the cage
          "<Obj id=\"shutter1\" state=\"-1\"",  // slid off
          "<Obj id=\"shutter2\" save_pos",       // still over the lens
          "<Obj id=\"lens\" state=\"-2\"",      // waiting for the shutters
          "<Obj id=\"tide\" Color.a=\"0\"",     // the tide turns for the next visit only
          "<LState location=\"keepers_tale\" obj_name=\"Cave.tide\" state_name=\"high\"",
          "<GUIButtons>9 0 1 0 0 0 1 0 1 0</GUIButtons>"})  // the photo button hidden in the cave
        EXPECT_NE(profile.find(saved), std::string::npos) << saved << "\n" << profile;

    const Picture cave(run.Frame("cave.png")), bucket(run.Frame("bucket.png")), caught(run.Frame("caught.png")),
        dropped(run.Frame("dropped.png"));
    ASSERT_TRUE(cave.Ready() && bucket.Ready() && caught.Ready() && dropped.Ready());
    EXPECT_LT(cave.Mean(876, 12, 64, 64) * 2, cave.Mean(804, 12, 64, 64)) << "no photo button beside the diary";
    EXPECT_GT(bucket.Mean(440, 575, 30, 30), 2 * cave.Mean(440, 575, 30, 30)) << "the glint over the crab";
    EXPECT_GT(caught.Mean(865, 415, 30, 30), 2 * cave.Mean(865, 415, 30, 30)) << "the glint on the padlock";
    EXPECT_LT(dropped.Mean(865, 415, 30, 30), 1.3 * cave.Mean(865, 415, 30, 30)) << "no glint once dropped";
    // The key used on the cage: the glint is gone beside the lamp's close-up, which opened at once.
    const Picture lamp(run.Frame("lamp.png"));
    ASSERT_TRUE(lamp.Ready());
    EXPECT_LT(lamp.Mean(852, 415, 30, 30), 1.3 * cave.Mean(852, 415, 30, 30)) << "the glint left behind";
    // Back in the cave the cage stands open, its door of bars swung back: the lamp's brass
    // shows where a bar stood in front of it.
    const Picture opened(run.Frame("opened.png"));
    ASSERT_TRUE(opened.Ready());
    EXPECT_LT(cave.At(800, 370)[0], 0x18) << "a bar before the lamp";
    EXPECT_GT(opened.At(800, 370)[0], 0x28) << "the lamp's brass";
    EXPECT_GT(opened.At(800, 370)[0], opened.At(800, 370)[2] + 15);
    // The ship's lamp swings about its hook: its red cap and base move from frame to frame.
    const double swingA = cave.RedCentre(320, 100, 200, 140), swingB = bucket.RedCentre(320, 100, 200, 140),
                 swingC = caught.RedCentre(320, 100, 200, 140);
    EXPECT_GT(std::max({std::fabs(swingA - swingB), std::fabs(swingB - swingC), std::fabs(swingA - swingC)}), 4.0)
        << swingA << " " << swingB << " " << swingC;

    ASSERT_TRUE(run.Play(kToTheMenu + "10000 click 512 580\n"
                         "23000 capture tide.png\n"
                         "23200 click 980 44\n"  // the player's lantern on
                         "23400 move 520 380\n"
                         "24000 capture chalk.png\n"
                         "24200 click 980 44\n"  // and off
                         "25000 click 110 470\n"  // the chart
                         "27000 capture lit.png\n"
                         "30000 capture letter.png\n"
                         "30500 click 700 500\n"  // the letter
                         "41500 close\n"));
    // The menu at each start, and again once the tale is over.
    size_t menus = 0;
    for (size_t at = run.Log().find("Flow: main menu"); at != std::string::npos;
         at = run.Log().find("Flow: main menu", at + 1))
        ++menus;
    EXPECT_EQ(menus, 3u) << run.Log();
    profile = run.Profile();
    for (const char* saved : {"<Obj id=\"tide\" state=\"1\"",  // in, as the first visit asked
                              "<Obj id=\"chalk\" Color.a=\"0\"",  // hidden again with the lantern off
                              "<Level id=\"Lamp\" completed=\"1\" />",  // the close-up done with
                              "<ExtraScene>1</ExtraScene>"})              // the tale over
        EXPECT_NE(profile.find(saved), std::string::npos) << saved << "\n" << profile;
    const Picture tide(run.Frame("tide.png")), chalk(run.Frame("chalk.png")), lit(run.Frame("lit.png")),
        letter(run.Frame("letter.png"));
    ASSERT_TRUE(tide.Ready() && chalk.Ready() && lit.Ready() && letter.Ready());
    // In the lantern's light the keeper's chalk marks show pale on the wall; without it the
    // wall holds nothing so pale.
    EXPECT_GT(chalk.PaleCount(410, 305, 220, 150), 300) << "no chalk marks in the lantern's light";
    EXPECT_EQ(tide.PaleCount(410, 305, 220, 150), 0);
    EXPECT_GT(lit.Mean(300, 380, 200, 100), 2 * cave.Mean(300, 380, 200, 100)) << "the cave out of the dark";
    EXPECT_LT(lit.Mean(804, 12, 64, 64) * 1.5, letter.Mean(804, 12, 64, 64)) << "the display away, then back";
    EXPECT_GT(letter.Mean(675, 480, 50, 40), lit.Mean(675, 480, 50, 40) + 5) << "the letter in the light";
    // The jar on the shelf leans with it, below where it would stand by itself.
    EXPECT_GT(lit.Mean(88, 278, 16, 24), 100.0);
    EXPECT_LT(lit.Mean(92, 240, 16, 12), 70.0);
    // One small wave laid side by side across the pool.
    EXPECT_GE(lit.RippleColumns(700, 60), 8);
}

} // namespace
