// The sample game played by a player through the real program, headless, by input scripts:
// a new game and its resume, the Shore's story along its intended route to the end of the
// game (each step opening the next, checked on the way by what it shows and what it keeps),
// and the developer's object panel. Every run is a process of its own; they
// start together so that the suite waits for the longest one only.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "_fendle/GoldenPicture.h"

namespace {

namespace fs = std::filesystem;
using goldentest::CapturedPicture;
using programtest::CapturedPixel;
using programtest::ExpectInOrder;
using programtest::Route;
using programtest::SampleRun;

// The Shore's story along its intended route, from a new game up to the torn map:
// - the boatman lights up under the pointer; his greeting (four clicks on him in his boat)
//   sends the player to the anchor; the shell and the feather carried back onto it show its
//   three signs over the shore;
// - the cottage door opens the lock's close-up: its three dials turned round to anchor, star
//   and moon drop the hasp, and the door is the way in;
// - in the cottage the hatch and the desk drawer are shut (each click gets its remark); the
//   fourteen things of the find list found, the loft ladder comes down and the panel says
//   where to go next; up in the loft the sail-cloth pulled off the sea chest and the little
//   key under it taken; back down, the drawer it unlocked holds the journal and the
//   lighthouse key; out through the front door;
// - the boatman asked again, the journal's answer sends the player to the rock pool, whose
//   three crabs are caught with the net in turn (the net taken up again after each), and
//   whose iron key, once free, goes into the belt;
// - the mooring rope dragged off its bollard, the spar across the boathouse doors falls away;
//   the iron key put to the boathouse door opens it; the lantern and the toolbox from the
//   jetty, the toolbox opened from the belt and its wick taken (the empty box leaves the
//   belt); in the dark boathouse the oil can (the three parts merge into the lit lantern)
//   and a hint asked; the lantern hung
//   on the hook on its post, put out and lit again; its torn map opened and its six pieces put together;
//   back to the shore.
std::string StoryToTheMapScript()
{
    Route route(programtest::kNewGameToTheShore, 44000);
    route.Move(560, 200, 300).Capture("calm.png").Move(556, 400, 600).Capture("glow.png");
    route.Click(556, 400, 1300).Capture("greeting.png", 300);
    for (int i = 0; i < 3; ++i)
        route.Click(556, 400, 1800);
    route.Click(760, 636).Click(960, 640).Click(470, 545).Click(960, 640, 600).Capture("code.png").Wait(7000);
    route.Capture("marks.png").Click(690, 276, 2500).Capture("lock.png");
    // The dials are geared: the middle one turns the left one with it, the right one the
    // middle one. The right dial twice to the moon; the middle one once (the left one turning
    // with it), then twice more to the star; the left one five times to the anchor.
    route.Click(652, 394, 400).Click(652, 394, 400).Click(512, 394, 600).Capture("lock_geared.png");
    route.Click(512, 394, 400).Click(512, 394, 400);
    for (int i = 0; i < 5; ++i)
        route.Click(372, 394, 400);
    route.Wait(4000).Capture("lock_open.png");
    route.Click(690, 276, 5000).Move(1000, 300, 300);
    route.Click(650, 50, 1500).Capture("hatch_shut.png", 2500).Click(630, 484, 1500).Capture("drawer_locked.png", 2500);
    // Candles (three alike), spectacles, pennies (three), mug, compass, then pipe, bell,
    // thimble, spoon and the moth that comes once the list names it.
    const int finds[][2] = {{236, 238}, {318, 362}, {568, 530}, {640, 410}, {123, 192}, {632, 408}, {90, 640},
                            {250, 300}, {228, 334}, {924, 614}, {568, 94},  {676, 326}, {880, 318}, {806, 236}};
    route.ClickEach(finds, 1300).Wait(1500).Move(1000, 300, 1000).Capture("found.png", 8200);
    // Up the ladder; the cloth, the key under it; down through the hatch in the loft's floor.
    route.Click(650, 150, 4000).Click(520, 498, 2000).Click(456, 552, 2500);
    route.Click(910, 670, 4000);
    // The drawer, open now: the journal on its left, the lighthouse key on its right.
    route.Click(630, 484, 1800).Capture("drawer.png").Click(422, 424, 2000).Click(592, 400, 2500);
    route.Click(420, 474, 6000);
    // The boatman asked; the journal's answer (the choice's second line) and his reply.
    route.Click(556, 400, 2500).Capture("choice.png").Click(560, 679, 2500).Click(556, 400, 2000).Click(556, 400, 2000);
    // The rock pool: the net taken up and the close-up closed by a click beside it, then
    // opened again; the net onto the crab on the left, the one on the right, the one at the
    // top, taken up again from where each lay; then the key freed in the middle.
    route.Click(505, 652, 2500).Capture("pool.png");
    route.Click(682, 484, 1000).Click(900, 200, 1500).Click(505, 652, 2500).Capture("pool_again.png");
    route.Click(682, 484, 1000).Click(422, 404, 2000).Click(422, 404, 1000).Click(602, 419, 2000);
    route.Click(602, 419, 1000).Click(522, 314, 2500).Capture("crabs_caught.png").Click(512, 404, 4000);
    // The iron key onto the boathouse door; the lantern and the toolbox; the toolbox (third
    // slot) opened and its wick taken: the popup closes by itself.
    // The mooring rope pulled free of its bollard, the spar across the boathouse doors falls
    // away; then the iron key from the belt's second slot.
    route.Drag(340, 640, 460, 640).Wait(1000).Capture("spar_gone.png");
    route.Move(300, 720).Click(322, 722, 1000).Click(66, 370, 3000);
    route.Click(200, 600, 2500).Click(120, 610, 2500).Move(300, 720).Click(398, 722, 2500);
    route.Click(512, 454, 2500).Move(300, 720, 600).Capture("wick_taken.png", 1900);
    route.Click(66, 370, 4000).Capture("dark.png").Click(700, 560, 5000);
    // "Hint" once the lit lantern is in the belt.
    route.Click(980, 724, 800).Capture("hint_hook.png", 1500);
    // The lit lantern (second slot, the toolbox gone) hung in the shed; "Light" puts it out
    // and on again; the map on the wall.
    route.Move(300, 720).Click(322, 722, 1000).Click(490, 590, 3000).Move(300, 230).Capture("lit.png");
    route.Click(980, 44, 1500).Move(300, 230).Capture("light_off.png");
    route.Click(980, 44, 1500).Move(300, 230).Capture("light_on.png");
    route.Click(300, 220, 1300).Move(150, 400, 900).Capture("lens_left.png", 400).Move(900, 400, 900);
    route.Capture("lens_right.png", 500);
    // The map's corner (p1) is pinned in its place at the top left; the other pieces lie in two
    // rows (p3 p4 / p2 p6 p5), turned. Each is turned upright by clicks (a quarter turn each)
    // where no other piece covers it, then dragged from there beside a placed neighbour: p4
    // under the corner, p2 beside it, p3 beside p2, p5 under p2, p6 last. Each is let go
    // where no loose piece lies under the pointer.
    struct Piece {
        int x, y, turns, toX, toY;
    };
    const Piece pieces[] = {{712, 254, 2, 442, 394}, {342, 514, 1, 482, 374}, {472, 244, 3, 582, 274},
                            {598, 434, 3, 458, 404}, {472, 524, 0, 582, 494}};
    for (const Piece& piece : pieces) {
        for (int i = 0; i < piece.turns; ++i)
            route.Click(piece.x, piece.y, 500);
        route.Drag(piece.x, piece.y, piece.toX, piece.toY);
    }
    route.Capture("map.png", 4300).Click(120, 530, 4000).Capture("shore.png", 500);
    return route.Close();
}

// The next start resumes the Shore with the way up the headland open: the lighthouse key
// (the belt's first slot) opens the lighthouse door, which ends the location. A click on the
// completion overlay leads on to the dark stairs: their door refuses the climb until the
// matches from the landing have lit both wall lamps. In the watch room at their head the
// hatch up and the stopped clockwork refuse until its fourteen things are found; then the
// clockwork's close-up opens: a wheel held to the wrong spindle is turned away, a wheel still
// in hand when the close-up closes goes back to its ledge, and the three wheels set on their
// own spindles start it and lift the hatch. In the lamp room the keeper's
// note shows once its twelve things are found; read, it ends the location; a click leads on
// to the ending, which its plate skips, and the game returns to the menu.
std::string StoryEndScript()
{
    Route route(std::string(programtest::kTitleAndIntroSkipped) + "10500 click 512 300\n", 36000);
    route.Move(300, 720).Click(246, 722, 1300).Click(860, 215, 1500).Capture("complete.png", 2000);
    route.Click(512, 400, 12300).Move(1000, 600, 300).Click(512, 180, 1500).Capture("door_dark.png", 2500);
    route.Click(628, 312, 4000).Move(512, 740, 1000).Click(246, 722, 1000).Click(280, 364, 2500).Click(896, 204, 3000);
    route.Click(512, 180, 4500).Move(1000, 300, 300).Capture("watch.png", 500);
    route.Click(512, 300, 1500).Capture("hatch_heavy.png", 2500).Click(785, 254, 1500).Capture("clock_stopped.png", 2500);
    // Three clock wheels; pencil, spectacles, pipe, spoon, candle and bell; compass, thimble,
    // fish hook, horseshoe and moth.
    const int watchFinds[][2] = {{688, 292}, {952, 362}, {790, 586}, {236, 468}, {376, 238}, {96, 226}, {912, 462},
                                 {956, 118}, {176, 392}, {200, 180}, {64, 592},  {122, 648}, {785, 78}, {334, 376}};
    route.ClickEach(watchFinds, 1300).Wait(1500).Move(1000, 300, 1000).Capture("watch_done.png", 8200);
    // The close-up (its frame's corner at 272, 204): the large wheel held to the small
    // spindle; the close-up closed by a click beside it with the wheel still in hand, and
    // opened again; the wheel taken from its ledge again and set on its own spindle; the
    // middle and the small wheel on theirs.
    route.Click(785, 254, 2500).Capture("clockwork.png");
    route.Click(692, 510, 1000).Click(546, 317, 1500).Capture("too_big.png", 2500);
    route.Click(600, 600, 1500).Capture("closed_holding.png", 1000);
    route.Click(785, 254, 2500).Capture("clockwork_again.png");
    route.Click(692, 510, 1000).Click(436, 394, 2000);
    route.Click(336, 522, 1000).Click(568, 402, 2000).Click(508, 528, 1000).Click(546, 317, 1500);
    route.Capture("wheels.png", 3000).Move(1000, 300, 300).Capture("hatch_open.png", 500);
    route.Click(512, 300, 4500).Move(1000, 300, 300).Capture("lamp.png", 500);
    // Feather, shell and the three screws; bottle, wick trimmer and spyglass; watch, funnel,
    // brush and moth.
    const int finds[][2] = {{296, 500}, {762, 410}, {132, 412}, {118, 604}, {808, 588}, {182, 402},
                            {988, 222}, {122, 472}, {846, 404}, {900, 532}, {912, 592}, {686, 300}};
    route.ClickEach(finds, 1500).Wait(1500).Move(1000, 300, 700).Capture("note_shown.png", 9000);
    route.Click(150, 650, 3000).Capture("note.png", 13500);
    route.Click(512, 400, 4500).Click(912, 724, 5000).Capture("menu.png", 1000);
    return route.Close();
}

// A new player who answers "No, thanks" to the notes of the first steps. A pointer that only
// passes over the gull on the post, then the lantern from the jetty held to the boatman,
// where it does nothing; put back, then the pointer rests on the gull. Then, ahead of the
// story, the locked boathouse door, the lighthouse with no path up to it yet and the rock
// pool the boatman has not told of yet.
std::string NoNotesScript()
{
    std::string start = programtest::kNewGameToTheShore;
    for (size_t at = start.find("click 512 440"); at != std::string::npos; at = start.find("click 512 440", at))
        start.replace(at, 13, "click 512 500");
    Route route(start, 44000);
    route.Move(560, 200, 300).Capture("no_notes.png");
    route.Move(700, 420, 150).Move(560, 200, 1500).Capture("gull_passed.png");
    route.Click(200, 600, 2500).Move(300, 720, 600).Click(246, 722, 800).Click(556, 400, 700);
    route.Capture("remark.png", 1500).Line("click 500 500 right", 600);
    // The shell held to the anchor, which takes nothing before the boatman's greeting.
    route.Click(760, 636, 800).Click(960, 640, 700).Capture("anchor_waiting.png", 1500).Line("click 500 500 right", 600);
    route.Move(700, 420, 1500).Capture("gull_rested.png");
    route.Click(66, 370, 1500).Capture("boathouse_locked.png", 2500).Click(860, 200, 1500).Capture("no_path.png", 2500);
    route.Click(505, 652, 1500).Capture("pool_crabs.png", 2500);
    return route.Close();
}

// Developer mode and the Shore started from the console; a middle click on the mooring rope
// opens its object panel, and a click on its row "free" forces that state.
std::string ObjectPanelScript()
{
    return std::string(programtest::kTitleAndIntroSkipped) +
           "10000 text Pia\n10100 key 13\n"
           "10600 cm cm:app.devmode\n10700 cm cm:location.start 1\n"
           "17000 wait Flow: in-game board of shore\n"
           "20000 move 340 660\n"
           "20500 click 340 660 middle\n"
           "21500 capture panel.png\n"
           "22000 move 384 587\n"
           "22500 click 384 587\n"  // the row "free", where the panel of this font draws it
           "23500 close\n";
}

class SamplePlayTest : public programtest::PlayedRunsTest<SamplePlayTest> {
public:
    static constexpr const char* kRunFolder = "tesk-play";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("resume", {programtest::kNewGameToTheShore + "44000 click 200 600\n"
                                                                           "47000 capture first.png\n48000 close\n",
                            // The title, the intro skipped, "Play": the Shore as it was left, without its
                            // tutorial.
                            std::string(programtest::kTitleAndIntroSkipped) + "10500 click 512 300\n"
                            "36000 capture resumed.png\n36500 close\n"});
        runs.Add("story", {StoryToTheMapScript(), StoryEndScript()});
        runs.Add("panel", {ObjectPanelScript()});
        runs.Add("no_notes", {NoNotesScript()});
    }
};

// The share of a frame that may differ from its golden picture: the gulls, the spray and the
// hint's motes, and in the boathouse the flash light's dust and lens, move with the run's timing.
constexpr double kMoving = 0.02;
constexpr double kMovingAndLens = 0.05;

bool Warm(uint32_t rgb, int margin)
{
    return int(rgb >> 16) > int(rgb & 255) + margin;
}


// A new player's game reaches the Shore; the lantern taken goes into the belt. The next start
// resumes the Shore as it was left: the lantern in the belt, gone from the jetty, no tutorial.
TEST_F(SamplePlayTest, ANewGameReachesTheShoreAndTheNextStartResumesIt)
{
    const SampleRun& run = Played("resume");
    const std::string log = run.Log();
    ExpectInOrder(log, {"\nFlow: main menu\n", "\nFlow: story entry 1\n", "\nFlow: loading location shore\n",
                        "\nFlow: in-game board of shore\n", "\nFlow: main menu\n",
                        "\nFlow: loading location shore\n", "\nFlow: in-game board of shore\n"});
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<StandartLocation name=\"shore\" HintState=\"arrive\">"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<Obj id=\"lantern\" state=\"-1\""), std::string::npos) << "the lantern is taken";
    EXPECT_NE(profile.find("<TutorialDone>1</TutorialDone>"), std::string::npos) << profile;

    // The lantern's brass and flame in the belt's first slot, after the first run and resumed;
    // the jetty's planks where it stood.
    for (const char* frame : {"first.png", "resumed.png"}) {
        EXPECT_TRUE(Warm(CapturedPixel(run.Frame(frame), 246, 722), 60)) << frame;
        const uint32_t jetty = CapturedPixel(run.Frame(frame), 200, 590);
        EXPECT_FALSE(Warm(jetty, 110)) << frame << std::hex << " " << jetty;
    }
    goldentest::ExpectGoldenFile(run.Frame("resumed.png"), "play_resumed_shore", kMoving);
}

// The red of a crab's shell.
bool CrabRed(uint32_t rgb)
{
    return (rgb >> 16) > 200 && (rgb >> 8 & 255) < 130 && (rgb & 255) < 110;
}

int CountPixels(const CapturedPicture& frame, int x0, int y0, int x1, int y1, bool (*match)(uint32_t))
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += match(frame.At(x, y)) ? 1 : 0;
    return count;
}

// The Shore's story up to the torn map, each step opened by the one before, is played once
// (the run "story"); the tests below check its steps one by one.

// The boatman's glow picture warms his outline while the pointer is on him; his greeting
// shows his portrait between the dialog's black bars.
TEST_F(SamplePlayTest, TheBoatmanGlowsUnderThePointerAndGreetsWithHisPortrait)
{
    const SampleRun& run = Played("story");
    const CapturedPicture calm(run.Frame("calm.png"));
    const CapturedPicture glow(run.Frame("glow.png"));
    ASSERT_TRUE(calm.FullSize() && glow.FullSize()) << run.Log();
    EXPECT_GT(glow.Mean(518, 370, 12, 60), calm.Mean(518, 370, 12, 60) + 12);
    const uint32_t bar = CapturedPixel(run.Frame("greeting.png"), 512, 20);
    EXPECT_LT(bar >> 16, 0x40u) << std::hex << bar;
    const uint32_t hat = CapturedPixel(run.Frame("greeting.png"), 150, 560);
    EXPECT_GT(hat >> 16, 0xC0u) << std::hex << hat;
    EXPECT_LT(hat & 255, 0x60u) << std::hex << hat;
    goldentest::ExpectGoldenFile(run.Frame("greeting.png"), "play_boatman_greeting", kMoving);
}

// The cream letters of a dialog's text.
bool Letter(uint32_t rgb)
{
    return (rgb >> 16) > 200 && (rgb >> 8 & 255) > 180;
}

// The rows [first, last] of each run of rows of a rectangle that hold letters.
std::vector<std::pair<int, int>> TextBands(const CapturedPicture& frame, int x0, int y0, int x1, int y1)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = y0; y < y1; ++y) {
        if (CountPixels(frame, x0, y, x1, y + 1, Letter) == 0)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

// Asked again with the journal found, the boatman offers three answers, each on a line of
// its own, well apart from the next and led by its own mark: a small sign, a space, then the
// words.
TEST_F(SamplePlayTest, TheBoatmansAnswersReadAsSeparateChoices)
{
    const SampleRun& run = Played("story");
    const CapturedPicture choice(run.Frame("choice.png"));
    ASSERT_TRUE(choice.FullSize()) << run.Log();
    const std::vector<std::pair<int, int>> bands = TextBands(choice, 310, 612, 860, 750);
    ASSERT_EQ(bands.size(), 3u);
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_GE(bands[i].first - bands[i - 1].second, 12) << "the blank rows above answer " << i + 1;
    for (const std::pair<int, int>& band : bands) {
        const int top = band.first, bottom = band.second;
        auto inked = [&](int x) { return CountPixels(choice, x, top, x + 1, bottom + 1, Letter) > 0; };
        int mark = 310;
        while (mark < 400 && !inked(mark))
            ++mark;
        EXPECT_NEAR(mark, 318, 3) << "the answer's mark at " << top;
        // The mark's strokes lie at most two columns apart.
        int end = mark;
        while (end < mark + 16 && (inked(end + 1) || inked(end + 2) || inked(end + 3)))
            ++end;
        int blank = 0;
        for (int x = end + 1; !inked(x) && blank < 30; ++x)
            ++blank;
        EXPECT_GE(blank, 8) << "a space between the mark and the words at " << top;
    }
}

// The anchor's signs, once the shell and the feather are on it: over the darkened shore,
// their cream star in the middle, then gone from there and kept small on the slate by the
// anchor.
TEST_F(SamplePlayTest, TheAnchorsSignsShowOverTheShoreAndStayOnTheSlate)
{
    const SampleRun& run = Played("story");
    const CapturedPicture code(run.Frame("code.png"));
    const CapturedPicture marks(run.Frame("marks.png"));
    ASSERT_TRUE(code.FullSize() && marks.FullSize());
    EXPECT_LT(code.Mean(100, 60, 100, 60) + 30, marks.Mean(100, 60, 100, 60));
    EXPECT_GT(code.Mean(505, 355, 14, 14), 200.0);
    EXPECT_LT(marks.Mean(505, 355, 14, 14), 200.0);
    EXPECT_LT(marks.Mean(890, 568, 84, 24), 110.0) << "the slate by the anchor";
}

// The pixels of a box that differ between two frames by more than a little in some channel.
int ChangedPixels(const CapturedPicture& a, const CapturedPicture& b, int x0, int y0, int x1, int y1)
{
    int changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int(p >> shift & 255) - int(q >> shift & 255)) > 40) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// The cottage door's lock: its brass dials in their plate. The dials are geared: a click on
// the middle one turns the left one too, so the left one has turned before it is clicked at
// all; with the clicks the gearing asks for, the dials stand right and the popup has closed.
TEST_F(SamplePlayTest, TheLocksGearedDialsSetFromTheRightCloseItsCloseUp)
{
    const SampleRun& run = Played("story");
    const CapturedPicture lock(run.Frame("lock.png"));
    const CapturedPicture geared(run.Frame("lock_geared.png"));
    const CapturedPicture open(run.Frame("lock_open.png"));
    ASSERT_TRUE(lock.FullSize() && geared.FullSize() && open.FullSize());
    for (const int x : {322, 462, 602})
        EXPECT_TRUE(Warm(lock.At(x, 394), 60)) << "the dial's rim at " << x << std::hex << " " << lock.At(x, 394);
    // Each dial's signs inside its rim, between the lock's first look and the frame after the
    // right dial's two clicks and the middle one's first: all three have turned, the left one
    // with the middle one.
    for (const int x : {372, 512, 652})
        EXPECT_GT(ChangedPixels(lock, geared, x - 50, 344, x + 50, 444), 300) << "the dial at " << x;
    EXPECT_FALSE(Warm(open.At(462, 394), 60)) << std::hex << open.At(462, 394);
    const std::string profile = run.ProfileAfter(0);
    for (const char* ring : {"ring1", "ring2", "ring3"})
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + ring + "\" state=\"-1\""), std::string::npos) << ring;
}

// The cottage's drawer shows the key's brass; the pool's net, taken up when its close-up
// closed, lies on its rock again when it opens; the pool's three red crabs are all caught.
TEST_F(SamplePlayTest, TheDrawerHoldsTheKeyAndThePoolsCrabsAreCaught)
{
    const SampleRun& run = Played("story");
    EXPECT_TRUE(Warm(CapturedPixel(run.Frame("drawer.png"), 592, 400), 100));
    const CapturedPicture pool(run.Frame("pool.png"));
    const CapturedPicture again(run.Frame("pool_again.png"));
    const CapturedPicture caught(run.Frame("crabs_caught.png"));
    ASSERT_TRUE(pool.FullSize() && again.FullSize() && caught.FullSize());
    auto netWhite = +[](uint32_t rgb) { return (rgb >> 16) > 200 && (rgb >> 8 & 255) > 200 && (rgb & 255) > 200; };
    EXPECT_GT(CountPixels(again, 650, 430, 715, 495, netWhite), 60) << "the net's white ring on its rock";
    EXPECT_GT(CountPixels(pool, 290, 220, 740, 560, CrabRed), 2000);
    EXPECT_LT(CountPixels(caught, 290, 220, 740, 560, CrabRed), 50);
}

// The boathouse is dark, then lit by the lantern where the pointer is (the map on the wall)
// and still dark away from it; the torn map's pieces make the whole map.
TEST_F(SamplePlayTest, TheLanternLightsTheBoathouseWhereThePointerIsAndTheMapIsPutTogether)
{
    const SampleRun& run = Played("story");
    const uint32_t dark = CapturedPixel(run.Frame("dark.png"), 300, 220);
    const uint32_t lit = CapturedPixel(run.Frame("lit.png"), 300, 220);
    EXPECT_LT(dark >> 16, 0x80u) << std::hex << dark;
    EXPECT_GT(lit >> 16, 0xC0u) << std::hex << lit;
    EXPECT_LT(CapturedPixel(run.Frame("lit.png"), 900, 620) >> 16, 0x40u);
    // The whole map: the sea in its top left corner, the island's sand in its middle.
    const uint32_t sea = CapturedPixel(run.Frame("map.png"), 345, 300);
    EXPECT_GT(int(sea & 255), int(sea >> 16) + 40) << std::hex << sea;
    goldentest::ExpectGoldenFile(run.Frame("map.png"), "play_map_whole", kMovingAndLens);
}

// While the map's popup is open the boathouse's lens follows the light: the shed is lit by
// the pointer on either side of the popup and dark on the other, and the map's edge above
// the popup, lit while the pointer was on it, is dark again.
TEST_F(SamplePlayTest, TheBoathousesLensFollowsTheLightWhileTheMapIsOpen)
{
    const SampleRun& run = Played("story");
    const CapturedPicture left(run.Frame("lens_left.png"));
    const CapturedPicture right(run.Frame("lens_right.png"));
    ASSERT_TRUE(left.FullSize() && right.FullSize());
    const double leftOfPopup[] = {left.Mean(140, 360, 40, 40), right.Mean(140, 360, 40, 40)};
    const double rightOfPopup[] = {left.Mean(860, 340, 50, 50), right.Mean(860, 340, 50, 50)};
    EXPECT_GT(leftOfPopup[0], 3 * leftOfPopup[1] + 5) << leftOfPopup[0] << " " << leftOfPopup[1];
    EXPECT_GT(rightOfPopup[1], 3 * rightOfPopup[0] + 5) << rightOfPopup[1] << " " << rightOfPopup[0];
    for (const CapturedPicture* frame : {&left, &right})
        EXPECT_LT(frame->Mean(250, 180, 95, 12), 8.0) << "the lens stayed on the map";
}

// What the run up to the torn map kept: every step of the way done, the hint on the
// lighthouse door.
TEST_F(SamplePlayTest, TheRunUpToTheTornMapKeepsEveryStepDone)
{
    const SampleRun& run = Played("story");
    const std::string profile = run.ProfileAfter(0);
    EXPECT_NE(profile.find("<StandartLocation name=\"shore\" HintState=\"door\">"), std::string::npos) << profile;
    for (const char* done : {"shell", "feather", "anchor", "cottage_door", "ring1", "ring2", "ring3", "hatch_shut",
                             "tarp", "drawer_key", "drawer_lock", "journal", "crab1", "crab2", "crab3", "iron_key",
                             "boathouse_door", "lantern", "toolbox", "oilcan", "map"})
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + done + "\" state=\"-1\""), std::string::npos) << done;
    for (const char* state : {"<Obj id=\"anchor_marks\" state=\"1\"", "<Obj id=\"to_cottage\" state=\"1\"",
                              "<Obj id=\"crabs\" state=\"3\"", "<Obj id=\"to_boathouse\" state=\"1\"",
                              "<Obj id=\"hook\" state=\"1\"", "<AppliedObj>BeltPack.iron_key</AppliedObj>",
                              "<AppliedObj>BeltPack.lit_lantern</AppliedObj>", "<AppliedObj>Shore.shell</AppliedObj>",
                              "<ID>TASK_COTTAGE</ID>\n                <Done>1</Done>",
                              "<ID>TASK_BOATHOUSE</ID>\n                <Done>1</Done>"})
        EXPECT_NE(profile.find(state), std::string::npos) << state;
}

// Unlocked, the boathouse door stands open: the brass handles of its shut leaves give way to
// the dark shed behind the doorway.
TEST_F(SamplePlayTest, TheBoathouseDoorStandsOpenOnceUnlocked)
{
    const SampleRun& run = Played("story");
    const CapturedPicture shut(run.Frame("code.png"));
    const CapturedPicture open(run.Frame("shore.png"));
    ASSERT_TRUE(shut.FullSize() && open.FullSize()) << run.Log();
    EXPECT_TRUE(Warm(shut.At(61, 372), 20)) << std::hex << shut.At(61, 372);
    EXPECT_FALSE(Warm(open.At(61, 372), 20)) << std::hex << open.At(61, 372);
    EXPECT_GT(shut.Mean(50, 345, 32, 50), 25.0);
    EXPECT_LT(open.Mean(50, 345, 32, 50), 15.0);
}

// While the torn map is in pieces, the display offers "Help" (top left) and "Skip" (bottom
// right); the last piece placed, both go at once. Solved by the player, the map is not saved
// as skipped.
TEST_F(SamplePlayTest, TheMapsSkipAndHelpGoOnceTheLastPieceIsPlaced)
{
    const SampleRun& run = Played("story");
    const CapturedPicture pieces(run.Frame("lens_right.png"));
    const CapturedPicture whole(run.Frame("map.png"));
    ASSERT_TRUE(pieces.FullSize() && whole.FullSize()) << run.Log();
    for (const auto& [x, y] : {std::pair{116, 44}, {980, 724}}) {
        EXPECT_GT(pieces.Mean(x - 20, y - 20, 40, 40), 40.0) << "a button at " << x << "," << y;
        EXPECT_LT(whole.Mean(x - 20, y - 20, 40, 40), 10.0) << "no button at " << x << "," << y;
    }
    const std::string profile = run.ProfileAfter(0);
    EXPECT_NE(profile.find("<Level id=\"Map\""), std::string::npos) << profile;
    EXPECT_EQ(profile.find("PuzzleSkiped=\"1\""), std::string::npos) << profile;
}

// Near white: a gull's feathers, the remark's letters.
bool White(uint32_t rgb)
{
    return (rgb >> 16) > 200 && (rgb >> 8 & 255) > 200 && (rgb & 255) > 200;
}

// Each frame shows a remark: its white letters in the box over the belt.
void ExpectRemarks(const SampleRun& run, std::initializer_list<const char*> frames)
{
    for (const char* frame : frames) {
        const CapturedPicture remark(run.Frame(frame));
        if (!remark.FullSize()) {
            ADD_FAILURE() << "no frame " << frame;
            continue;
        }
        EXPECT_GT(CountPixels(remark, 150, 630, 870, 710, White), 300) << frame;
    }
}

// The note of the first steps over the boat, for a player who takes the notes, until the
// boatman has been greeted; a player who declines them never sees it, and it is put away in
// the saved game.
TEST_F(SamplePlayTest, TheFirstStepsNoteShowsOnlyForAPlayerWhoTakesTheNotes)
{
    // The note's parchment left of the boatman's hat, where the grey sky is without it.
    auto parchment = [](uint32_t rgb) { return (rgb >> 16) > 0xD0 && int(rgb >> 16) > int(rgb & 255) + 30; };
    const SampleRun& taken = Played("story");
    EXPECT_TRUE(parchment(CapturedPixel(taken.Frame("calm.png"), 460, 270)));
    EXPECT_FALSE(parchment(CapturedPixel(taken.Frame("marks.png"), 460, 270))) << "gone once he is greeted";
    const SampleRun& declined = Played("no_notes");
    const uint32_t sky = CapturedPixel(declined.Frame("no_notes.png"), 460, 270);
    EXPECT_FALSE(parchment(sky)) << std::hex << sky;
    const std::string profile = declined.Profile();
    EXPECT_NE(profile.find("<Obj id=\"tutorial_sign\" state=\"2\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<TutorialDone>1</TutorialDone>"), std::string::npos);
    // The question was answered while it was open, whichever way.
    programtest::ExpectInOrder(taken.Log(), {"Flow: tutorial question of shore", "Flow: tutorial accepted"});
    programtest::ExpectInOrder(declined.Log(), {"Flow: tutorial question of shore", "Flow: tutorial declined"});
}

// The gull on the post stays while the pointer only passes over it and flies off once the
// pointer rests on it.
TEST_F(SamplePlayTest, TheGullStaysForAPassingPointerAndFliesFromAResting)
{
    const SampleRun& run = Played("no_notes");
    const CapturedPicture passed(run.Frame("gull_passed.png"));
    const CapturedPicture rested(run.Frame("gull_rested.png"));
    ASSERT_TRUE(passed.FullSize() && rested.FullSize()) << run.Log();
    // Its white wing left of the pointer's place (the pointer itself is drawn below and right).
    EXPECT_GT(CountPixels(passed, 670, 405, 698, 419, White), 40);
    EXPECT_LT(CountPixels(rested, 670, 405, 698, 419, White), 3);
    EXPECT_NE(run.Profile().find("<Obj id=\"gull\" state=\"1\""), std::string::npos) << run.Profile();
}

// Before the boatman's greeting the old anchor takes nothing: the shell held to it gets a
// remark (its letters in the box over the belt), and the shell stays on the beach.
TEST_F(SamplePlayTest, TheAnchorTakesTheFindsOnlyOnceTheBoatmanHasToldOfIt)
{
    const SampleRun& run = Played("no_notes");
    ExpectRemarks(run, {"anchor_waiting.png"});
    const std::string profile = run.Profile();
    EXPECT_EQ(profile.find("<Obj id=\"shell\" state=\"-1\""), std::string::npos) << profile;
    EXPECT_EQ(profile.find("<AppliedObj>Shore.shell</AppliedObj>"), std::string::npos) << profile;
}

// The lantern from the belt held to the boatman does nothing there: a short remark under the
// dialog's bars, and he does not start his greeting.
TEST_F(SamplePlayTest, AnItemUsedWhereItDoesNothingGetsARemark)
{
    const SampleRun& run = Played("no_notes");
    const CapturedPicture remark(run.Frame("remark.png"));
    const CapturedPicture before(run.Frame("no_notes.png"));
    ASSERT_TRUE(remark.FullSize() && before.FullSize()) << run.Log();
    EXPECT_LT(remark.At(512, 20) >> 16, 0x40u) << std::hex << remark.At(512, 20);
    // The remark's letters in the middle of its box, over the belt's slots without it.
    EXPECT_GT(CountPixels(remark, 420, 655, 600, 682, White), 150);
    EXPECT_LT(CountPixels(before, 420, 655, 600, 682, White), 30);
    EXPECT_NE(run.Profile().find("HintState=\"arrive\""), std::string::npos) << "no greeting";
}

// Ahead of the story the boathouse door, the lighthouse and the rock pool each answer a click
// with a remark (white letters in its box over the belt), and none of them gives way.
TEST_F(SamplePlayTest, PlacesAheadOfTheStoryAnswerAClickWithARemark)
{
    const SampleRun& run = Played("no_notes");
    ExpectRemarks(run, {"boathouse_locked.png", "no_path.png", "pool_crabs.png"});
    const std::string profile = run.Profile();
    for (const char* open : {"<Obj id=\"to_boathouse\" state=\"1\"", "<Obj id=\"pool\" state=\"1\"",
                             "<Obj id=\"door\" state=\"1\""})
        EXPECT_EQ(profile.find(open), std::string::npos) << open << "\n" << profile;
}

// In the dark boathouse the lit lantern, once in the belt, is what the hint asks for: its
// ring goes round the hook. Hung there, its moths circle the hook in front of the dark while
// the light is on, and settle while "Light" has put it out.
TEST_F(SamplePlayTest, TheLitLanternTurnsTheHintToTheHookAndItsLightBringsTheMoths)
{
    const SampleRun& run = Played("story");
    const CapturedPicture dark(run.Frame("dark.png"));
    const CapturedPicture hint(run.Frame("hint_hook.png"));
    ASSERT_TRUE(dark.FullSize() && hint.FullSize()) << run.Log();
    for (const auto& [x, y] : {std::pair{449, 590}, {531, 590}, {490, 549}, {490, 631}}) {
        EXPECT_TRUE(Warm(hint.At(x, y), 30) && hint.Mean(x - 1, y - 1, 3, 3) > 150)
            << "the ring at " << x << "," << y << std::hex << " " << hint.At(x, y);
        EXPECT_LT(dark.Mean(x - 1, y - 1, 3, 3), 40.0);
    }
    // The moths above the lantern on its hook, the pointer far from it on the map; the
    // lantern hangs there, seen in the dark, whether its light is on or off.
    const CapturedPicture lit(run.Frame("lit.png"));
    const CapturedPicture off(run.Frame("light_off.png"));
    const CapturedPicture on(run.Frame("light_on.png"));
    ASSERT_TRUE(lit.FullSize() && off.FullSize() && on.FullSize());
    EXPECT_GT(lit.Mean(462, 480, 100, 60), 20.0);
    EXPECT_LT(off.Mean(462, 480, 100, 60), 10.0);
    EXPECT_GT(on.Mean(462, 480, 100, 60), 20.0);
    for (const CapturedPicture* frame : {&lit, &off})
        EXPECT_GT(frame->Mean(500, 572, 24, 34), dark.Mean(500, 572, 24, 34) + 40.0) << "the lantern on the hook";
}

// The water lapping under the jetty is the same loop as at the boathouse's slipway: it goes
// on from the shore into the shed and back without starting again; the cottage has none, so
// it is not carried there.
TEST_F(SamplePlayTest, TheWaterLoopGoesOnBetweenTheShoreAndTheBoathouse)
{
    const std::string log = Played("story").Log();
    ExpectInOrder(log, {"\nFlow: in-game board of shore\n", "water_lap plays on from Shore\n",
                        "water_lap plays on from Boathouse\n"});
    EXPECT_EQ(log.find("Level Cottage: looped sound"), std::string::npos) << log;
}

// The developer's object panel of the mooring rope: a box per state and "Done", one under
// the other, each outlined all round, a line of the font tall, with its white caption
// inside it at a readable height; a click on "free" forces that state and frees the rope.
TEST_F(SamplePlayTest, TheObjectPanelShowsReadableRowsAndForcesAState)
{
    const SampleRun& run = Played("panel");
    const CapturedPicture frame(run.Frame("panel.png"));
    ASSERT_TRUE(frame.FullSize()) << run.Log();
    // Beside the rope and above it: the panel; the pointer lies below this region.
    const int x0 = 300, x1 = 520, y0 = 460, y1 = 650;
    auto outline = [](uint32_t p) {
        return std::abs(int(p >> 16) - 128) <= 2 && std::abs(int(p >> 8 & 255) - 128) <= 2 &&
               std::abs(int(p & 255) - 128) <= 2;
    };
    auto white = [](uint32_t p) { return (p >> 16) > 200 && (p >> 8 & 255) > 200 && (p & 255) > 200; };
    std::vector<int> edges;  // rows crossed by a box's top or bottom edge
    for (int y = y0; y < y1; ++y) {
        int grey = 0;
        for (int x = x0; x < x1; ++x)
            grey += outline(frame.At(x, y));
        if (grey >= 20)
            edges.push_back(y);
    }
    ASSERT_EQ(edges.size(), 8u) << "four boxes: tied, loose, free, Done";
    struct Box {
        int left, top, right, bottom;
        bool Inside(int x, int y) const { return x > left && x < right && y > top && y < bottom; }
    };
    std::vector<Box> boxes;
    for (size_t i = 0; i < edges.size(); i += 2) {
        Box box{x1, edges[i], x0, edges[i + 1]};
        for (int x = x0; x < x1; ++x)
            if (outline(frame.At(x, box.top))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
            }
        const int middle = (box.top + box.bottom) / 2;
        EXPECT_TRUE(outline(frame.At(box.left, middle)) && outline(frame.At(box.right, middle)))
            << "box " << boxes.size() << " is outlined on both sides";
        boxes.push_back(box);
    }
    // Every white pixel of the region lies inside a box; each box's caption is tall enough
    // to read.
    std::vector<std::pair<int, int>> captionRows(boxes.size(), {y1, y0});
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!white(frame.At(x, y)))
                continue;
            const auto box = std::find_if(boxes.begin(), boxes.end(), [x, y](const Box& b) { return b.Inside(x, y); });
            if (box == boxes.end()) {
                ADD_FAILURE() << "caption pixel outside every box at " << x << "," << y;
                continue;
            }
            auto& rows = captionRows[size_t(box - boxes.begin())];
            rows = {std::min(rows.first, y), std::max(rows.second, y)};
        }
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GE(captionRows[i].second - captionRows[i].first + 1, 8) << "box " << i << ": its caption is readable";
    // "Done" is red.
    const uint32_t done = frame.At(boxes.back().left + 2, boxes.back().top + 2);
    EXPECT_GT(int(done >> 16), int(done & 255) + 60) << std::hex << done;
    EXPECT_NE(run.Profile().find("<Obj id=\"rope\" state=\"-1\""), std::string::npos) << run.Profile();
}

// The lighthouse key on the lighthouse door, the next start: the location ends with its
// completion overlay, the lamp room follows (its tasks asked and done on the way), and its
// keeper's note, read over the room, leads to the ending and the end of the story.
TEST_F(SamplePlayTest, TheLighthouseDoorEndsTheShoreAndTheNoteEndsTheStory)
{
    const SampleRun& run = Played("story");
    ExpectInOrder(run.Log(), {"\nFlow: in-game board of shore\n", "\nFlow: main menu\n",
                              "\nFlow: in-game board of shore\n", "\nFlow: story entry 2\n",
                              "\nFlow: loading location lamp_room\n", "\nFlow: in-game board of lamp_room\n",
                              "\nFlow: story entry 3\n", "\nFlow: cut-scene PX_ending\n", "\nFlow: main menu\n"});
    // The shore's record gives way to the lamp room's, which ends completed, past the list's end.
    const std::string profile = run.Profile();
    EXPECT_EQ(profile.find("<StandartLocation name=\"shore\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<StandartLocation name=\"lamp_room\" HintState=\"note\" PreCompleted=\"1\""),
              std::string::npos)
        << profile;
    EXPECT_NE(profile.find("<Obj id=\"note\" state=\"-1\""), std::string::npos) << "the note is taken";
    EXPECT_NE(profile.find("<StandartScene>4</StandartScene>"), std::string::npos) << "past the story's last entry";
    // The tower's tasks, asked as the stair and the watch room are entered, each done on the way.
    for (const char* task : {"TASK_KEEPER", "TASK_STAIR_LAMPS", "TASK_CLOCKWORK"}) {
        const size_t at = profile.find(std::string("<ID>") + task + "</ID>");
        ASSERT_NE(at, std::string::npos) << task << "\n" << profile;
        EXPECT_EQ(profile.compare(profile.find("<Done>", at), 14, "<Done>1</Done>"), 0) << task;
    }

    // The completion overlay darkens the shore: the sky's light grey is dim behind its text.
    const uint32_t sky = CapturedPixel(run.Frame("complete.png"), 512, 60);
    EXPECT_LT(sky >> 16, 0x70u) << std::hex << sky;
    // The lamp room's note is not on its floor before the room's list is done; once it is, a
    // remark says where it lies (the click on the note passes it and takes the note).
    const uint32_t floor = CapturedPixel(run.Frame("lamp.png"), 150, 650);
    EXPECT_LT(floor & 255, 0xA0u) << std::hex << floor;
    ExpectRemarks(run, {"note_shown.png"});
    goldentest::ExpectGoldenFile(run.Frame("found.png"), "play_cottage_found", kMoving);
    goldentest::ExpectGoldenFile(run.Frame("complete.png"), "play_shore_complete", kMoving);
}

// Dark ink: the letters a scene writes on the find list's parchment.
bool Ink(uint32_t rgb)
{
    return (rgb >> 16) < 0x70 && (rgb >> 8 & 255) < 0x60 && (rgb & 255) < 0x50;
}

// Each step of the story waits for the one before: the cottage's hatch and drawer refuse with
// a remark until the list is done and the loft's key is found; the list done lets the ladder
// down and the panel says where to go next; the stair's door refuses the climb until both
// lamps burn; the lamp room's list done shows the keeper's note, and the panel says so. The
// diary's pages come at their steps and are kept.
TEST_F(SamplePlayTest, EachStepOfTheStoryWaitsForTheOneBefore)
{
    const SampleRun& run = Played("story");
    // A remark for the hatch, the drawer and the dark stair's door.
    ExpectRemarks(run, {"hatch_shut.png", "drawer_locked.png", "door_dark.png"});
    // The list done: the ladder's rail under the hatch, and the panel's ink where the list's
    // labels were; in the lamp room the same once its twelve things are found.
    const CapturedPicture found(run.Frame("found.png"));
    const CapturedPicture noteShown(run.Frame("note_shown.png"));
    ASSERT_TRUE(found.FullSize() && noteShown.FullSize());
    const uint32_t rail = found.At(609, 160);
    EXPECT_TRUE(Warm(rail, 20) && (rail >> 16) < 0xA0) << std::hex << rail;
    EXPECT_GT(CountPixels(found, 240, 650, 790, 740, Ink), 400);
    EXPECT_GT(CountPixels(noteShown, 240, 650, 790, 740, Ink), 400);

    // Kept: the stages in the saved game, and the diary's pages as they came.
    const std::string shore = run.ProfileAfter(0);
    EXPECT_NE(shore.find("<Obj id=\"hatch_shut\" state=\"-1\""), std::string::npos);
    EXPECT_EQ(shore.find("<Obj id=\"to_loft\" state=\"-1\""), std::string::npos) << "the ladder stays";
    for (const char* page : {"arrival", "boatman", "cottage", "_story.journal", "boathouse", "_story.lantern"})
        EXPECT_NE(shore.find(std::string("<Page id=\"") + page + "\" />"), std::string::npos) << page;
    EXPECT_EQ(shore.find("<Page id=\"_story.lighthouse\" />"), std::string::npos) << "not before the door";
    // The toolbox left the belt with its wick: only the lighthouse key is left in it.
    EXPECT_NE(shore.find("<BeltPackItems>1 "), std::string::npos) << shore;
    const std::string end = run.Profile();
    EXPECT_NE(end.find("<Page id=\"_story.lighthouse\" />"), std::string::npos) << end;
    for (const char* page : {"tower", "watch", "lamp"})
        EXPECT_NE(end.find(std::string("<Page id=\"") + page + "\" />"), std::string::npos) << page;
    for (const char* done : {"door_dark", "lamp_window", "lamp_rail", "note"})
        EXPECT_NE(end.find(std::string("<Obj id=\"") + done + "\" state=\"-1\""), std::string::npos) << done;
}

// The polished brass of the clockwork's wheels.
bool Brass(uint32_t rgb)
{
    return (rgb >> 16) > 0xC0 && (rgb >> 8 & 255) > 0x90 && (rgb & 255) < 0x70;
}

// The watch room at the head of the stairs: its list on the panel; the hatch and the stopped
// clockwork each refuse with a remark, and so does a wheel held to a spindle it does not fit;
// the list done, a remark says where the wheels go and the clockwork's case opens close up,
// its large spindle bare; set there, the wheel covers the pin; with all three set the
// close-up has closed and the lamp room's light falls through the open hatch.
TEST_F(SamplePlayTest, TheWatchRoomsWheelsStartTheClockworkThatLiftsTheHatch)
{
    const SampleRun& run = Played("story");
    const CapturedPicture watch(run.Frame("watch.png"));
    const CapturedPicture done(run.Frame("watch_done.png"));
    ASSERT_TRUE(watch.FullSize() && done.FullSize()) << run.Log();
    EXPECT_GT(CountPixels(watch, 240, 650, 790, 740, Ink), 150) << "the list's labels";
    ExpectRemarks(run, {"hatch_heavy.png", "clock_stopped.png", "too_big.png", "watch_done.png"});
    // A loose chart lies over part of the thimble on the floor; the room as a player first
    // meets it.
    const uint32_t chart = watch.At(62, 596);
    EXPECT_TRUE((chart >> 16) > 0xB0 && (chart >> 8 & 255) > 0xA8 && (chart & 255) > 0x80) << std::hex << chart;
    goldentest::ExpectGoldenFile(run.Frame("watch.png"), "play_watch_room", kMoving);
    // The close-up's frame corner lies at 272, 204: the large spindle's steel pin at 164, 190.
    const CapturedPicture clockwork(run.Frame("clockwork.png"));
    const CapturedPicture wheels(run.Frame("wheels.png"));
    ASSERT_TRUE(clockwork.FullSize() && wheels.FullSize());
    EXPECT_GT(clockwork.Mean(434, 392, 5, 5), 180.0) << "the bare pin";
    // Closed with the large wheel in hand, the close-up leaves no wheel at the pointer in the
    // watch room: the floor boards round it; opened again, the wheel lies back on its ledge.
    const CapturedPicture closed(run.Frame("closed_holding.png"));
    const CapturedPicture again(run.Frame("clockwork_again.png"));
    ASSERT_TRUE(closed.FullSize() && again.FullSize());
    EXPECT_LT(CountPixels(closed, 560, 560, 600, 600, Brass), 20) << "a wheel left in hand";
    EXPECT_GT(CountPixels(again, 670, 490, 714, 530, Brass), 200) << "the wheel back on its ledge";
    EXPECT_LT(wheels.Mean(434, 392, 5, 5), 120.0) << "the wheel's bored hub over it";
    EXPECT_TRUE(Warm(wheels.At(436, 360), 60)) << std::hex << wheels.At(436, 360);
    // The hatch: dark boards while shut, the lamp room's light once the clockwork lifts it.
    EXPECT_LT(CapturedPicture(run.Frame("watch.png")).Mean(480, 20, 64, 20), 110.0);
    EXPECT_GT(CapturedPicture(run.Frame("hatch_open.png")).Mean(480, 20, 64, 20), 200.0);

    const std::string end = run.Profile();
    for (const char* done : {"hatch_shut", "clock_stopped", "clock", "cog1", "cog2", "cog3", "moth", "cog_large",
                             "cog_mid", "cog_small", "spindle_large", "spindle_mid", "spindle_small"})
        EXPECT_NE(end.find(std::string("<Obj id=\"") + done + "\" state=\"-1\""), std::string::npos) << done;
    EXPECT_NE(end.find("<Obj id=\"to_lamp_room\" state=\"1\""), std::string::npos) << end;
    EXPECT_NE(end.find("<Obj id=\"clock_wheels\" state=\"1\""), std::string::npos);
}

} // namespace
