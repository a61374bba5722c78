// The collector's edition of the sample game in the real program, played headless by input
// scripts in the edition's own folder ("game/ce", started with "-ard=cwd"): the main menu's
// extras book, its locked extra play, the in-game strategy guide sharing the page the player
// last read, and the extra play itself ("The Keeper's Tale") for a player whose story is done.
// The runs start together before the first check.
#include "ProgramRun.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = programtest::fs;
using goldentest::CapturedPicture;
using programtest::CapturedPixel;
using programtest::SampleRun;

// The runs play the edition, whose players' data lie under "GullrockLight_CE".
void PlayTheEdition(SampleRun& run)
{
    run.Edition(sampletest::kGameFolder / "ce", "GullrockLight_CE");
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

// A new player at the menu: the locked extra play, the extras book with a page turned, then
// the story started and the guide opened in play, a page turned there too.
const std::string kExtrasScript = std::string(programtest::kTitleAndIntroSkipped) +
                                  "10000 text Ida\n10100 key 13\n"
                                  "10600 click 512 524\n"  // the keeper's tale, locked
                                  "11000 capture locked.png\n"
                                  "11200 click 512 440\n"  // its message's button
                                  "11500 click 512 468\n"  // the extras book
                                  "12000 capture extras.png\n"
                                  "12200 click 794 716\n"  // the next page
                                  "12800 click 852 100\n"  // closed
                                  "13200 capture menu.png\n"
                                  "14000 click 512 300\n14500 click 620 324\n14800 click 400 520\n"
                                  + programtest::TutorialAnswered(38000) +
                                  "44000 click 188 44\n"  // the display's guide button
                                  "45000 capture guide.png\n"
                                  "45300 click 794 716\n"  // the next page
                                  "46000 click 852 100\n"  // closed
                                  "46500 capture shore.png\n"
                                  "47000 close\n";

const std::string kToTheMenu = programtest::kTitleAndIntroSkipped;

// The strategy guide's pages, each as a new player in play turns to it from the first.
constexpr int kGuidePages = 12;

std::string GuidePagesScript()
{
    std::string script = programtest::kNewGameToTheShore + "44000 click 188 44\n";  // the display's guide button
    for (int page = 1; page <= kGuidePages; ++page) {
        const int at = 44800 + page * 700;
        script += std::to_string(at) + " capture guide_" + std::to_string(page) + ".png\n" + std::to_string(at + 200) +
                  " click 794 716\n";  // the next page
    }
    return script + "54000 close\n";
}

// The tale's first visit: its opening remark passed, the locked cage, the crab and the chart
// clicked bare-handed (a remark each, passed too); the bucket over the crab, the key offered to the chart, then to the cage; the
// lamp's lens between its shutters, the top shutter, the close-up's "OK".
const std::string kFirstVisitScript = kToTheMenu + "10000 click 512 524\n"  // the keeper's tale
                                      "22000 capture opening.png\n"
                                      "22200 click 512 400\n"  // passes the opening
                                      "22800 click 820 420\n"  // the cage, locked
                                      "23300 capture cage_locked.png\n"
                                      "23600 click 512 400\n"  // passes its remark
                                      "24000 click 455 604\n"  // the crab, bare-handed
                                      "24500 capture crab_claws.png\n"
                                      "24800 click 512 400\n"
                                      "25200 click 110 470\n"  // the chart, too early
                                      "25700 capture chart_dim.png\n"
                                      "26000 click 512 400\n"
                                      "26400 capture cave.png\n"
                                      "26900 click 250 622\n"  // the bucket
                                      "27400 capture bucket.png\n"
                                      "27900 click 455 604\n"  // over the crab
                                      "29400 capture caught.png\n"
                                      "29900 click 110 470\n"  // the key offered to the chart
                                      "30900 capture dropped.png\n"
                                      "31400 click 520 610\n"  // the key again
                                      "32200 click 820 420\n"  // onto the cage
                                      "34400 click 512 315\n"  // the lens between two shutters
                                      "34600 capture lamp.png\n"
                                      "34900 click 512 270\n"  // the top shutter
                                      "35900 click 512 640\n"  // the close-up's "OK"
                                      "36900 capture opened.png\n"
                                      "37400 click 836 44\n"  // the diary
                                      "38400 capture diary.png\n"
                                      "38800 close\n";

// The second visit: the player's lantern on and off, the chart, the diary's tasks looked at,
// the keeper's letter read and the darkened cave clicked.
const std::string kSecondVisitScript = kToTheMenu + "10000 click 512 524\n"
                                       "23000 capture tide.png\n"
                                       "23200 click 980 44\n"  // the player's lantern on
                                       "23400 move 520 380\n"
                                       "24000 capture chalk.png\n"
                                       "24200 click 980 44\n"   // and off
                                       "25000 click 110 470\n"  // the chart
                                       "27000 capture lit.png\n"
                                       "30000 capture letter.png\n"
                                       "30200 click 836 44\n"   // the diary
                                       "31000 click 760 60\n"   // its tasks
                                       "31800 capture diary_tasks.png\n"
                                       "32000 click 1010 380\n"  // closed
                                       "32800 capture letter_again.png\n"
                                       "33000 click 700 500\n"  // the letter
                                       "35500 capture letter_read.png\n"
                                       "52500 capture prompt.png\n"  // the cave darkened, "Click to continue"
                                       "53000 click 512 400\n"       // on to the menu
                                       "55500 close\n";

class SampleExtraTest : public programtest::PlayedRunsTest<SampleExtraTest> {
public:
    static constexpr const char* kRunFolder = "tesk-edition";
    static void AddRuns(programtest::RunSet& runs)
    {
        if (!sampletest::EditionBuilt())
            return;
        runs.Add("extras", {kExtrasScript}, PlayTheEdition);
        runs.Add("guide", {GuidePagesScript()}, PlayTheEdition);
        runs.Add("keepers_tale", {kFirstVisitScript, kSecondVisitScript}, [](SampleRun& run) {
            PlayTheEdition(run);
            WriteFinishedStoryPlayer(run.Data());
        });
    }

protected:
    void SetUp() override
    {
        PlayedRunsTest::SetUp();
        if (!IsSkipped() && !sampletest::EditionBuilt())
            GTEST_SKIP() << "the sample content is not built";
    }
};

bool IsParchment(uint32_t rgb) { return (rgb >> 16) > 0xD0u && ((rgb >> 8) & 255) > 0xC0u; }

// The x of the leftmost dark pixel (ink on parchment) of a rectangle; -1 when there is none.
int LeftmostInk(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y)
            if ((picture.At(x, y) >> 16 & 255) < 110)
                return x;
    return -1;
}

// The menu offers the extras book and, until the story is done, a dimmed extra play whose
// message says why and closes on its button. The book opens on its first page; a page turned
// there is where the in-game guide opens (the Shore's page, its sky in the picture), and the
// page turned in the guide is kept in the profile when it closes.
TEST_F(SampleExtraTest, TheEditionsExtrasBookAndGuideShareThePageTheKeeperLastRead)
{
    const SampleRun& run = Played("extras");
    EXPECT_NE(run.Log().find("Flow: in-game board of shore"), std::string::npos) << run.Log();

    // The message's dark panel over the menu; gone after its button.
    const uint32_t message = CapturedPixel(run.Frame("locked.png"), 300, 330);
    EXPECT_LT(message >> 16, 0x40u) << std::hex << message;
    EXPECT_GT(message & 255, message >> 16) << std::hex << message;
    const CapturedPicture menu(run.Frame("menu.png"));
    EXPECT_GT(menu.At(300, 330) >> 16, 0x50u);

    // The book's parchment below its picture, which shows the night sky of the island.
    const CapturedPicture extras(run.Frame("extras.png"));
    EXPECT_TRUE(IsParchment(extras.At(300, 560)));
    EXPECT_LT(extras.At(170, 255) >> 16, 0x40u);
    EXPECT_FALSE(IsParchment(menu.At(300, 560)));
    // The page's text has one straight left edge: its first line starts where the wrapped
    // lines below it start.
    const int firstLine = LeftmostInk(extras, 500, 205, 200, 26);
    EXPECT_GT(firstLine, 500);
    EXPECT_NEAR(firstLine, LeftmostInk(extras, 500, 233, 200, 140), 2);

    // In play the guide opens at the page turned in the menu: the Shore under its grey sky.
    const CapturedPicture guide(run.Frame("guide.png"));
    EXPECT_TRUE(IsParchment(guide.At(300, 560)));
    EXPECT_GT(guide.At(170, 255) >> 16, 0x60u);
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("shore.png"), 300, 560)));
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<GuideListNum>2</GuideListNum>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<ExtraPlayIsEnabled>0</ExtraPlayIsEnabled>"), std::string::npos) << profile;
}

// How many pixels of a rectangle are the guide's marks' red.
int MarkRedCount(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t rgb = picture.At(x, y);
            const int red = int(rgb >> 16 & 255), green = int(rgb >> 8 & 255), blue = int(rgb & 255);
            count += red > 140 && green < 80 && blue < 60 && red > 2 * green + 40;
        }
    return count;
}

// The rows of a rectangle that hold the guide's dark brown ink.
int LastInkRow(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    int last = -1;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((picture.At(x, y) >> 16 & 255) < 110) {
                last = y;
                break;
            }
    return last;
}

// Every page of the guide, turned through from the first: its picture is its own (no two
// pages in a row show the same) and carries the numbered marks its text names; its text
// ends well above the foot of its column, where a longer one would be cut off; the last page
// has no page after it.
TEST_F(SampleExtraTest, EachPageOfTheGuideShowsItsOwnMarkedPictureAndItsWholeText)
{
    const SampleRun& run = Played("guide");
    double lastMean = -1;
    for (int page = 1; page <= kGuidePages; ++page) {
        const CapturedPicture frame(run.Frame("guide_" + std::to_string(page) + ".png"));
        ASSERT_TRUE(frame.FullSize()) << page;
        EXPECT_TRUE(IsParchment(frame.At(300, 560))) << page;
        EXPECT_GT(MarkRedCount(frame, 162, 250, 320, 240), 300) << "no marks on page " << page;
        const double mean = frame.Mean(162, 250, 320, 240);
        EXPECT_GT(std::fabs(mean - lastMean), 0.5) << "page " << page << " shows the page before's picture";
        lastMean = mean;
        const int lastLine = LastInkRow(frame, 542, 205, 336, 475);
        EXPECT_GT(lastLine, 230) << "no text on page " << page;
        EXPECT_LT(lastLine, 640) << "the text of page " << page << " runs to the foot of its column";
        // The next page's button, on every page but the last.
        EXPECT_EQ(IsParchment(frame.At(740, 716)), page == kGuidePages) << page;
    }
}

// Every saved text is in the profile.
void ExpectSaved(const std::string& profile, std::initializer_list<const char*> saved)
{
    for (const char* text : saved)
        EXPECT_NE(profile.find(text), std::string::npos) << text << "\n" << profile;
}

// The mean x of the reddish pixels of a rectangle (the swinging lamp's red cap and base); -1
// when there are none.
double RedCentre(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t rgb = picture.At(x, y);
            const int red = int(rgb >> 16 & 255), green = int(rgb >> 8 & 255);
            if (red > 20 && red * 2 > green * 3) {
                sum += x;
                ++count;
            }
        }
    return count ? sum / count : -1.0;
}

// How many pixels of a rectangle are pale, as chalk is.
int PaleCount(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t rgb = picture.At(x, y);
            count += (rgb >> 16 & 255) > 170 && (rgb >> 8 & 255) > 170 && (rgb & 255) > 150;
        }
    return count;
}

// How many of sixteen columns of a band hold a ripple's light blue.
int RippleColumns(const CapturedPicture& picture, int y0, int h)
{
    int columns = 0;
    for (int column = 0; column < 16; ++column) {
        bool found = false;
        for (int y = y0; y < y0 + h && !found; ++y)
            for (int x = column * 64; x < column * 64 + 64 && !found; ++x) {
                const uint32_t rgb = picture.At(x, y);
                found = int(rgb & 255) >= 95 && int(rgb & 255) > int(rgb >> 16 & 255) + 20;
            }
        columns += found;
    }
    return columns;
}

// The keeper's tale for a player whose story is done: "ExtraPlay" starts it from the menu, at
// each of the two visits, and the menu comes back once the tale is over.
TEST_F(SampleExtraTest, TheKeepersTaleOpensOnceTheStoryIsDoneAndEndsBackAtTheMenu)
{
    const SampleRun& run = Played("keepers_tale");
    programtest::ExpectInOrder(run.Log(), {"Flow: main menu", "Flow: extra entry 0",
                                           "Flow: in-game board of keepers_tale"});
    // The menu at each start, and again once the tale is over.
    size_t menus = 0;
    for (size_t at = run.Log().find("Flow: main menu"); at != std::string::npos;
         at = run.Log().find("Flow: main menu", at + 1))
        ++menus;
    EXPECT_EQ(menus, 3u) << run.Log();
    ExpectSaved(run.ProfileAfter(0), {"<ExtraPlayIsEnabled>1</ExtraPlayIsEnabled>"});
    ExpectSaved(run.Profile(), {"<ExtraScene>1</ExtraScene>"});  // the tale over
}

// The first visit: the bucket (a glint over the crab while it is carried) traps the crab and
// the key comes to hand (a glint on the cage's padlock); offered to the chart it goes back to
// its stone (the wrong place for it); taken again it opens the cage and lets the crab out.
TEST_F(SampleExtraTest, TheBucketTrapsTheCrabAndTheKeyTakenAgainOpensTheCage)
{
    const SampleRun& run = Played("keepers_tale");
    ExpectSaved(run.ProfileAfter(0), {"<Obj id=\"crab\" state=\"1\"",  // let out from under the bucket, off it went
                                      "<Obj id=\"key\" state=\"-1\""});  // used on the cage
    const CapturedPicture cave(run.Frame("cave.png")), bucket(run.Frame("bucket.png")),
        caught(run.Frame("caught.png")), dropped(run.Frame("dropped.png"));
    ASSERT_TRUE(cave.FullSize() && bucket.FullSize() && caught.FullSize() && dropped.FullSize());
    EXPECT_GT(bucket.Mean(440, 575, 30, 30), 2 * cave.Mean(440, 575, 30, 30)) << "the glint over the crab";
    EXPECT_GT(caught.Mean(865, 415, 30, 30), 2 * cave.Mean(865, 415, 30, 30)) << "the glint on the padlock";
    EXPECT_LT(dropped.Mean(865, 415, 30, 30), 1.3 * cave.Mean(865, 415, 30, 30)) << "no glint once dropped";
    // The key used on the cage: the glint is gone beside the lamp's close-up, which opened at once.
    const CapturedPicture lamp(run.Frame("lamp.png"));
    ASSERT_TRUE(lamp.FullSize());
    EXPECT_LT(lamp.Mean(852, 415, 30, 30), 1.3 * cave.Mean(852, 415, 30, 30)) << "the glint left behind";
    // The close-up's one button is the "OK" under its frame, which shuts it: no plate of its
    // own in its corner.
    EXPECT_GT(lamp.Mean(440, 626, 140, 26), 70.0) << "the OK";
    EXPECT_LT(lamp.Mean(700, 570, 100, 28), 60.0) << "the corner of the close-up";
    // Back in the cave the cage stands open, its door of bars swung back: the lamp's brass
    // shows where a bar stood in front of it.
    const CapturedPicture opened(run.Frame("opened.png"));
    ASSERT_TRUE(opened.FullSize());
    EXPECT_LT(cave.At(800, 370) >> 16 & 255, 0x18u) << "a bar before the lamp";
    const uint32_t brass = opened.At(800, 370);
    EXPECT_GT(brass >> 16 & 255, 0x28u) << "the lamp's brass";
    EXPECT_GT(brass >> 16 & 255, (brass & 255) + 15);
}

// In the lamp's close-up the lens takes no click while shutters are over it; one shutter
// slides off, the close-up is shut and the game left. The tide turns for the next visit only,
// and the cave has no photo button.
TEST_F(SampleExtraTest, TheLensWaitsForItsShuttersAndTheTideTurnsForTheNextVisit)
{
    const SampleRun& run = Played("keepers_tale");
    ExpectSaved(run.ProfileAfter(0), {"<Obj id=\"shutter1\" state=\"-1\"",  // slid off
                                      "<Obj id=\"shutter2\" save_pos",       // still over the lens
                                      "<Obj id=\"lens\" state=\"-2\"",      // waiting for the shutters
                                      "<Obj id=\"tide\" Color.a=\"0\"",     // the tide turns for the next visit only
                                      "<LState location=\"keepers_tale\" obj_name=\"Cave.tide\" state_name=\"high\"",
                                      "<GUIButtons>9 0 1 0 0 0 1 0 1 0</GUIButtons>"});  // the photo button hidden
    const CapturedPicture cave(run.Frame("cave.png"));
    ASSERT_TRUE(cave.FullSize());
    EXPECT_LT(cave.Mean(876, 12, 64, 64) * 2, cave.Mean(804, 12, 64, 64)) << "no photo button beside the diary";
}

// The second visit finds the tide in; the player's lantern, held up where its beam starts,
// shows the keeper's chalk marks while it is on; the chart now unbolts the lamp, which lights the cave while the display
// steps aside, and the close-up is done with; the keeper's letter shows in the light, the
// display comes back, and reading the letter ends the tale.
TEST_F(SampleExtraTest, TheLanternShowsTheChalkAndTheLampUnboltedLightsTheCaveAndTheLetter)
{
    const SampleRun& run = Played("keepers_tale");
    ExpectSaved(run.Profile(), {"<Obj id=\"tide\" state=\"1\"",            // in, as the first visit asked
                                "<Obj id=\"chalk\" Color.a=\"0\"",         // hidden again with the lantern off
                                "<Level id=\"Lamp\" completed=\"1\" />"});  // the close-up done with
    const CapturedPicture cave(run.Frame("cave.png")), tide(run.Frame("tide.png")), chalk(run.Frame("chalk.png")),
        lit(run.Frame("lit.png")), letter(run.Frame("letter.png"));
    ASSERT_TRUE(cave.FullSize() && tide.FullSize() && chalk.FullSize() && lit.FullSize() && letter.FullSize());
    // In the lantern's light the keeper's chalk marks show pale on the wall; without it the
    // wall holds nothing so pale.
    EXPECT_GT(PaleCount(chalk, 410, 305, 220, 150), 300) << "no chalk marks in the lantern's light";
    EXPECT_EQ(PaleCount(tide, 410, 305, 220, 150), 0);
    EXPECT_GT(lit.Mean(300, 380, 200, 100), 2 * cave.Mean(300, 380, 200, 100)) << "the cave out of the dark";
    // The beam shines from the player's lantern, held up over the water where it starts: its
    // red foot under its bright glass while the light is on, only dark water while it is off.
    const uint32_t foot = chalk.At(512, 607);
    EXPECT_TRUE((foot >> 16) > 0x80 && int(foot >> 16) > int(foot >> 8 & 255) + 0x40) << std::hex << foot;
    EXPECT_GT(chalk.Mean(508, 586, 8, 8), 200.0) << "the lantern's glass";
    EXPECT_LT(tide.Mean(504, 586, 16, 24), 40.0) << "no lantern with the light off";
    EXPECT_LT(lit.Mean(804, 12, 64, 64) * 1.5, letter.Mean(804, 12, 64, 64)) << "the display away, then back";
    EXPECT_GT(letter.Mean(675, 480, 50, 40), lit.Mean(675, 480, 50, 40) + 5) << "the letter in the light";
}

// The rows of a rectangle that hold ink (a dark, not black, pixel).
std::vector<int> InkRows(const CapturedPicture& picture, int x0, int y0, int w, int h)
{
    std::vector<int> rows;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint32_t rgb = picture.At(x, y);
            const uint32_t red = rgb >> 16 & 255, green = rgb >> 8 & 255, blue = rgb & 255;
            if (std::max({red, green, blue}) < 110 && red > 20) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

// The saved "Done" of a task of the profile; empty when the task is not there.
std::string TaskDone(const std::string& profile, const std::string& id)
{
    const size_t task = profile.find("<ID>" + id + "</ID>");
    const size_t done = task == std::string::npos ? task : profile.find("<Done>", task);
    return done == std::string::npos ? std::string() : profile.substr(done + 6, 1);
}

// A new player is told where the tale begins (once, at the first visit), and what the locked
// cage, the guarding crab and the chart (before the lamp is out of its cage) want; the lamp lit and the letter read close the tale's two tasks. The letter lies
// open over the cave, its two paragraphs apart, and is still there, dimmed, under "Click to
// continue" until a click ends the tale.
TEST_F(SampleExtraTest, TheTaleOpensWithAWordOnTheCaveAndEndsWithTheKeepersLetterRead)
{
    const SampleRun& run = Played("keepers_tale");
    const CapturedPicture cave(run.Frame("cave.png")), tide(run.Frame("tide.png")), letter(run.Frame("letter_read.png"));
    ASSERT_TRUE(cave.FullSize() && tide.FullSize() && letter.FullSize());
    // The remarks' light text in their bar above the belt; gone once passed, and the
    // opening not said again at the second visit.
    for (const char* remark : {"opening.png", "cage_locked.png", "crab_claws.png", "chart_dim.png"}) {
        const CapturedPicture frame(run.Frame(remark));
        ASSERT_TRUE(frame.FullSize()) << remark;
        EXPECT_GT(PaleCount(frame, 150, 635, 720, 70), 1000) << remark;
    }
    EXPECT_LT(PaleCount(cave, 150, 635, 720, 70), 200);
    EXPECT_LT(PaleCount(tide, 150, 635, 720, 70), 200) << "the opening said again";
    EXPECT_EQ(TaskDone(run.ProfileAfter(0), "TALE_TASK_LAMP"), "0");
    EXPECT_EQ(TaskDone(run.Profile(), "TALE_TASK_LAMP"), "1");
    EXPECT_EQ(TaskDone(run.Profile(), "TALE_TASK_LETTER"), "1");
    // The letter's sheet over the cave, its greeting, two paragraphs with a clear gap between
    // them, and the signature; the sheet ends above the place of the completion's "Click to
    // continue".
    EXPECT_TRUE(IsParchment(letter.At(512, 240)));
    const std::vector<int> ink = InkRows(letter, 260, 140, 510, 260);
    auto inkBetween = [&](int top, int bottom) {
        return std::count_if(ink.begin(), ink.end(), [&](int y) { return y >= top && y < bottom; });
    };
    EXPECT_GT(inkBetween(140, 236), 50) << "the first paragraph";
    EXPECT_EQ(inkBetween(236, 250), 0) << "the paragraphs run together";
    EXPECT_GT(inkBetween(250, 340), 50) << "the second paragraph";
    EXPECT_GT(inkBetween(360, 400), 20) << "the signature";
    int paperUnderPrompt = 0;
    for (int y = 436; y < 480; y += 2)
        for (int x = 400; x < 624; x += 2)
            paperUnderPrompt += IsParchment(letter.At(x, y));
    EXPECT_EQ(paperUnderPrompt, 0);
    // When "Click to continue" shows on the darkened cave, the letter still lies over it,
    // dimmed with it: its paper paler than the cave's wall beside it, and the prompt's grey
    // letters under it.
    const CapturedPicture prompt(run.Frame("prompt.png"));
    ASSERT_TRUE(prompt.FullSize());
    EXPECT_GT(int(prompt.At(300, 250) >> 16), int(prompt.At(100, 250) >> 16) + 15)
        << std::hex << prompt.At(300, 250) << " " << prompt.At(100, 250);
    int promptLetters = 0;
    for (int y = 440; y < 476; ++y)
        for (int x = 430; x < 594; ++x)
            promptLetters += (prompt.At(x, y) >> 16) > 0x60u;
    EXPECT_GT(promptLetters, 150);
}

// Entering the cave writes the diary's page for it, once over the two visits; the diary opens
// on it, its heading and lines in ink on the left-hand page. Its tasks stay within their page.
TEST_F(SampleExtraTest, TheDiaryKeepsAPageForTheCaveWrittenOnEntering)
{
    const SampleRun& run = Played("keepers_tale");
    ExpectSaved(run.ProfileAfter(0), {"<Page id=\"cave\" />"});
    const std::string profile = run.Profile();
    const size_t first = profile.find("<Page id=\"cave\" />");
    EXPECT_NE(first, std::string::npos) << profile;
    EXPECT_EQ(profile.find("<Page id=\"cave\" />", first + 1), std::string::npos) << "written twice\n" << profile;
    const CapturedPicture diary(run.Frame("diary.png"));
    ASSERT_TRUE(diary.FullSize());
    EXPECT_TRUE(IsParchment(diary.At(290, 500)));
    EXPECT_GT(InkRows(diary, 110, 110, 360, 40).size(), 20u) << "the page's heading";
    EXPECT_GT(InkRows(diary, 110, 180, 360, 140).size(), 60u) << "the page's lines";
    EXPECT_TRUE(InkRows(diary, 560, 140, 360, 500).empty()) << "the facing page holds nothing";

    // Its Tasks book with the letter still to read: the task's line, longer than the page is
    // wide, wraps within the page's frame (86 to 488).
    const CapturedPicture tasks(run.Frame("diary_tasks.png"));
    ASSERT_TRUE(tasks.FullSize());
    EXPECT_GT(InkRows(tasks, 100, 180, 370, 80).size(), 30u) << "the open task";
    EXPECT_TRUE(InkRows(tasks, 62, 180, 20, 120).empty()) << "the task runs out of the page on the left";
    EXPECT_TRUE(InkRows(tasks, 492, 180, 40, 120).empty()) << "the task runs into the fold";
    // The diary closed by a click beside it, the letter waiting in the lamp's light.
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("letter_again.png"), 290, 500)));
}

// The display tells of the cave's new diary page with a red dot on the diary button until
// the diary has been opened, and of the lantern on with a ring of lamp light round the light
// button while it burns.
TEST_F(SampleExtraTest, TheDisplayMarksTheNewDiaryPageAndTheBurningLantern)
{
    const SampleRun& run = Played("keepers_tale");
    const CapturedPicture cave(run.Frame("cave.png")), tide(run.Frame("tide.png")), chalk(run.Frame("chalk.png")),
        letter(run.Frame("letter.png"));
    ASSERT_TRUE(cave.FullSize() && tide.FullSize() && chalk.FullSize() && letter.FullSize());
    auto red = [](uint32_t rgb) { return (rgb >> 16 & 255) > 200 && int(rgb >> 16 & 255) - int(rgb >> 8 & 255) > 80; };
    auto lampLight = [](uint32_t rgb) { return (rgb >> 16 & 255) > 200 && (rgb >> 8 & 255) > 150 && (rgb & 255) < 150; };
    // The dot at the upper right of the diary button (836, 44).
    EXPECT_TRUE(red(cave.At(856, 24))) << "a new page " << std::hex << cave.At(856, 24);
    EXPECT_FALSE(red(tide.At(856, 24))) << "the diary read at the first visit " << std::hex << tide.At(856, 24);
    // The ring round the light button (980, 44), just outside its rim.
    EXPECT_TRUE(lampLight(chalk.At(980, 13))) << "the lantern on " << std::hex << chalk.At(980, 13);
    EXPECT_FALSE(lampLight(tide.At(980, 13))) << std::hex << tide.At(980, 13);
    EXPECT_FALSE(lampLight(letter.At(980, 13))) << "the lantern off " << std::hex << letter.At(980, 13);
}

// The cave's own life: the ship's lamp swinging from its hook, the jar leaning with its
// shelf, ripples across the whole pool.
TEST_F(SampleExtraTest, TheCavesLampSwingsItsJarLeansAndItsPoolRipples)
{
    const SampleRun& run = Played("keepers_tale");
    const CapturedPicture cave(run.Frame("cave.png")), bucket(run.Frame("bucket.png")),
        caught(run.Frame("caught.png")), lit(run.Frame("lit.png"));
    ASSERT_TRUE(cave.FullSize() && bucket.FullSize() && caught.FullSize() && lit.FullSize());
    // The ship's lamp swings about its hook: its red cap and base move from frame to frame.
    const double swingA = RedCentre(cave, 320, 100, 200, 140), swingB = RedCentre(bucket, 320, 100, 200, 140),
                 swingC = RedCentre(caught, 320, 100, 200, 140);
    EXPECT_GT(std::max({std::fabs(swingA - swingB), std::fabs(swingB - swingC), std::fabs(swingA - swingC)}), 4.0)
        << swingA << " " << swingB << " " << swingC;
    // The jar on the shelf leans with it, below where it would stand by itself.
    EXPECT_GT(lit.Mean(88, 278, 16, 24), 100.0);
    EXPECT_LT(lit.Mean(92, 240, 16, 12), 70.0);
    // One small wave laid side by side across the pool.
    EXPECT_GE(RippleColumns(lit, 700, 60), 8);
}

} // namespace
