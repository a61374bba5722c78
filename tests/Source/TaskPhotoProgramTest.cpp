// The task list and the photo in the real program on the sample game, played headless by an
// input script: the Shore's first task opens on arrival, the footprints ask for their photo,
// the display's photo button takes it (the prepared picture) and then a picture of the
// beach (files in the player's folder), and its task button opens the task page.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "_fendle/GoldenPicture.h"

namespace {

using goldentest::CapturedPicture;
using programtest::ReadFile;
using programtest::SampleRun;
namespace fs = std::filesystem;

// The title screen skipped by two clicks, the intro by its plate, the menu asks for a name;
// the developer's console starts the Shore (story entry 1), which has come out of black by
// 18 s. The display's buttons: photo at the top right, task list at the top left.
const std::string kToTheShore = std::string(programtest::kTitleAndIntroSkipped) +
                                 "10000 text Pia\n10100 key 13\n"
                                    "10600 cm cm:app.devmode\n10700 cm cm:location.start 1\n"
                                 "15000 wait Flow: in-game board of shore\n";

class TaskPhotoProgramTest : public programtest::PlayedRunsTest<TaskPhotoProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-taskphoto";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("tasks", {std::string(kToTheShore) +
                           "17900 capture arrived.png\n"
                           "18000 move 665 648\n18100 click 665 648\n"  // the footprints
                           "18400 capture photo_wanted.png\n"
                           "18600 click 920 60\n"                       // photo: the prepared one
                           "19400 click 512 384\n"                      // into the album
                           "20000 capture photo_taken.png\n"
                           "20400 click 920 60\n"                       // photo: the beach
                           "21200 click 512 384\n"
                           "22200 click 60 60\n"                        // the task page
                           "22700 capture tasks.png\n"
                           "22800 click 512 384\n"
                           "23500 close\n"});
        runs.Add("album", {std::string(kToTheShore) +
                           "18000 move 665 648\n18100 click 665 648\n"  // the footprints
                           "18600 click 920 60\n19400 click 512 384\n"  // the prepared photo
                           "20400 click 920 60\n21200 click 512 384\n"  // the beach's
                           "22200 click 836 44\n"                       // the diary
                           "23500 move 680 36\n23700 click 680 36\n"   // the story's bookmark
                           "24200 move 512 600\n"
                           "25500 capture story.png\n"
                           "26000 move 840 36\n26200 click 840 36\n"   // the album's
                           "26700 move 512 600\n"
                           "28000 capture album.png\n"
                           "28500 close\n"});
    }
};

TEST_F(TaskPhotoProgramTest, TheFootprintsPhotoCompletesItsTaskAndABeachPhotoLandsInThePlayersFolder)
{
    const SampleRun& run = Played("tasks");
    const std::string& log = run.Log();
    const fs::path profile = run.Data() / "0";
    const std::string saved = ReadFile(profile / "Profile.xml");
    // The arrival opened the journal's task; the footprints' task was born and completed.
    EXPECT_NE(saved.find("<ID>TASK_JOURNAL</ID>"), std::string::npos) << saved;
    const size_t footprints = saved.find("<ID>TASK_FOOTPRINTS</ID>");
    ASSERT_NE(footprints, std::string::npos) << saved << log;
    EXPECT_EQ(saved.find("<Done>1</Done>", footprints), saved.find("<Done>", footprints)) << saved;
    EXPECT_NE(saved.find("footprints.png"), std::string::npos) << "the prepared photo is remembered\n" << saved;
    // Only the beach's picture is a file: number 1 and its thumbnail.
    int width = 0, height = 0;
    EXPECT_FALSE(goldentest::ReadPng(profile / "photo_1.png", width, height).empty()) << log;
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    EXPECT_FALSE(goldentest::ReadPng(profile / "thumbs" / "photo_1.png", width, height).empty());
    EXPECT_EQ(width, 222);
    EXPECT_FALSE(fs::exists(profile / "photo_2.png"));
    // The task page lies open over the beach: its notepaper below the list's lines.
    const CapturedPicture frame(run.Frame("tasks.png"));
    ASSERT_TRUE(frame.FullSize()) << log;
    const uint32_t paper = frame.At(600, 600);
    EXPECT_GE(int(paper >> 16 & 0xFF), 225) << std::hex << paper;
    EXPECT_GE(int(paper >> 8 & 0xFF), 215) << std::hex << paper;
    EXPECT_GE(int(paper & 0xFF), 185) << std::hex << paper;
}

// The footprints' photo task puts a red dot on the display's photo button (908, 44) until the
// photo is taken.
TEST_F(TaskPhotoProgramTest, APhotoTaskMarksThePhotoButtonUntilThePhotoIsTaken)
{
    const SampleRun& run = Played("tasks");
    const CapturedPicture arrived(run.Frame("arrived.png")), wanted(run.Frame("photo_wanted.png")),
        taken(run.Frame("photo_taken.png"));
    ASSERT_TRUE(arrived.FullSize() && wanted.FullSize() && taken.FullSize()) << run.Log();
    auto red = [](uint32_t rgb) { return (rgb >> 16 & 255) > 200 && int(rgb >> 16 & 255) - int(rgb >> 8 & 255) > 80; };
    // The dot at the button's upper right; the button's gold rim there without it.
    EXPECT_FALSE(red(arrived.At(928, 24))) << std::hex << arrived.At(928, 24);
    EXPECT_TRUE(red(wanted.At(928, 24))) << std::hex << wanted.At(928, 24);
    EXPECT_FALSE(red(taken.At(928, 24))) << std::hex << taken.At(928, 24);
}

// The beach's photo in the diary's album, read from the player's folder; the bookmarks glow
// for the book that is open, and only for it.
TEST_F(TaskPhotoProgramTest, TheAlbumShowsThePhotoAndOnlyTheOpenBooksBookmarkGlows)
{
    const SampleRun& run = Played("album");
    const std::string& log = run.Log();
    const CapturedPicture story(run.Frame("story.png"));
    ASSERT_TRUE(story.FullSize()) << log;
    const CapturedPicture album(run.Frame("album.png"));
    ASSERT_TRUE(album.FullSize()) << log;
    auto green = [](uint32_t pixel) { return int(pixel >> 8 & 0xFF); };
    // A glowing bookmark is light (its green high); a plain one is dark red.
    EXPECT_GT(green(story.At(680, 20)), 120) << "the story's bookmark glows" << std::hex << story.At(680, 20);
    EXPECT_LT(green(story.At(600, 20)), 80) << "the notes' bookmark no longer glows" << std::hex << story.At(600, 20);
    EXPECT_GT(green(album.At(840, 20)), 120) << std::hex << album.At(840, 20);
    EXPECT_LT(green(album.At(680, 20)), 80) << std::hex << album.At(680, 20);
    // The thumbnail of the beach lies in the album's first slot: its sea, bluer than the
    // page's cream paper beside it.
    const uint32_t sea = album.At(200, 310);
    const uint32_t paper = album.At(100, 400);
    EXPECT_GT(int(sea & 0xFF), int(sea >> 16 & 0xFF) + 15) << std::hex << sea;
    EXPECT_GT(int(paper >> 16 & 0xFF), int(paper & 0xFF) + 20) << std::hex << paper;
    // The album's one page lies on the left; facing it the open book shows blank paper, not
    // the leather of its cover.
    const uint32_t facing = album.At(740, 400);
    EXPECT_GT(int(facing >> 16 & 0xFF), 0xD0) << std::hex << facing;
    EXPECT_GT(int(facing >> 8 & 0xFF), 0xC0) << std::hex << facing;
    // It lies below the page's title, clear of it: down the thumbnail's columns the title's
    // dark letters end, paper follows, and only then the photo's grey-blue sky begins.
    int titleBottom = 0;
    int photoTop = 768;
    for (int y = 90; y < 400; ++y)
        for (int x = 180; x < 396; x += 2) {
            const uint32_t pixel = album.At(x, y);
            const int red = int(pixel >> 16 & 0xFF), blue = int(pixel & 0xFF);
            if (blue > red + 8)
                photoTop = std::min(photoTop, y);
            else if (red < 0x80 && y < photoTop)
                titleBottom = y;
        }
    EXPECT_LT(photoTop, 300) << "no photo on the page";
    EXPECT_GT(photoTop - titleBottom, 10) << "the photo touches the title: its letters end at " << titleBottom
                                          << ", the photo begins at " << photoTop;
}

} // namespace
