// The sample game played by a player through the real program, headless, by input scripts:
// a new game and its resume, the boatman's greeting with the hint that follows the story, the
// lantern put together on the belt that lights the dark boathouse, whose torn map is then
// pieced together, and the developer's object panel. Every run is a process of its own; they
// start together so that the suite waits for the longest one only.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "_fendle/GoldenPicture.h"

namespace {

namespace fs = std::filesystem;
using programtest::CapturedPixel;
using programtest::ExpectInOrder;
using programtest::SampleRun;

// A press, a slow move in steps of ten pixels and a release: a piece follows the pointer.
std::string DragLines(int& t, int x1, int y1, int x2, int y2)
{
    std::ostringstream out;
    out << t << " move " << x1 << ' ' << y1 << '\n' << t + 100 << " down " << x1 << ' ' << y1 << '\n';
    t += 150;
    const int steps = std::max(1, std::max(std::abs(x2 - x1), std::abs(y2 - y1)) / 10);
    for (int i = 1; i <= steps; ++i, t += 30)
        out << t << " move " << x1 + (x2 - x1) * i / steps << ' ' << y1 + (y2 - y1) * i / steps << '\n';
    t += 200;
    out << t << " up " << x2 << ' ' << y2 << '\n';
    t += 600;
    return out.str();
}

// From the Shore: the lantern and the toolbox into the belt, the toolbox opened from the belt
// and its wick taken; into the boathouse, its oil can taken (the three parts merge into the
// lit lantern), the lit lantern hung in the shed; the torn map on the wall opened and its six
// pieces put together; back to the shore.
std::string LanternAndMapScript()
{
    std::string script = std::string(programtest::kNewGameToTheShore) +
                         "44000 click 200 600\n"  // the lantern
                         "47000 click 120 610\n"  // the toolbox
                         "50500 click 322 722\n"  // the toolbox in the belt's second slot
                         "53500 click 512 454\n"  // the wick in its popup
                         "57000 click 900 100\n"  // beside the popup: it closes
                         "60000 click 60 360\n"   // the way to the boathouse
                         "64000 capture dark.png\n"
                         "64500 click 700 560\n"  // the oil can
                         "70000 click 322 722\n"  // the lit lantern from the belt
                         "71000 click 600 300\n"  // hung in the shed
                         "74000 move 300 230\n"
                         "75000 capture lit.png\n"
                         "76000 click 300 220\n"  // the torn map
                         // The pointer beside the map's popup, left, then right of it.
                         "77300 move 150 400\n"
                         "78200 capture lens_left.png\n"
                         "78600 move 900 400\n"
                         "79500 capture lens_right.png\n";
    // The pieces lie in two rows (p5 p3 p4 / p2 p6 p1); each is taken where no other covers it.
    int t = 80000;
    const int drags[][4] = {{652, 474, 392, 324}, {382, 250, 512, 395}, {522, 520, 632, 490},
                            {372, 464, 512, 324}, {522, 245, 632, 275}, {710, 304, 440, 444}};
    for (const auto& d : drags)
        script += DragLines(t, d[0], d[1], d[2], d[3]);
    script += std::to_string(t) + " capture map.png\n";
    t += 4500;
    script += std::to_string(t) + " move 120 530\n" + std::to_string(t + 200) + " click 120 530\n";
    t += 4000;
    script += std::to_string(t) + " capture shore.png\n" + std::to_string(t + 500) + " close\n";
    return script;
}

// From the Shore into the cottage: its fourteen hidden objects found in the find list's
// order, the journal taken from the desk, the drawer's close-up opened and its key taken into
// the belt; back on the shore the key from the belt opens the lighthouse door, which ends the
// location. A click on the completion overlay leads on to the stairs up to the lamp room,
// whose keeper's note is read and ends the location; a click leads on to the ending, which
// its plate skips, and the game returns to the menu.
std::string CompletionScript()
{
    std::string script = std::string(programtest::kNewGameToTheShore) +
                         "44000 click 640 300\n"  // the way to the cottage
                         "50000 capture cottage.png\n";
    // Candles (three alike), spectacles, pennies (three), mug, compass, then pipe, bell,
    // thimble, spoon and the moth that comes once the list names it.
    const int finds[][2] = {{236, 238}, {318, 362}, {568, 530}, {640, 410}, {123, 192}, {632, 408}, {90, 640},
                            {250, 300}, {228, 334}, {924, 614}, {568, 94},  {676, 326}, {880, 318}, {806, 236}};
    int t = 56000;
    for (const auto& at : finds) {
        script += std::to_string(t) + " click " + std::to_string(at[0]) + ' ' + std::to_string(at[1]) + '\n';
        t += 1500;
    }
    return script + "86000 capture found.png\n"
                    "86500 click 540 400\n"  // the journal
                    "88000 click 630 484\n"  // the drawer opens its close-up
                    "89800 capture drawer.png\n"
                    "90000 click 512 400\n"  // the key
                    "93000 click 512 730\n"  // back to the shore
                    "100000 move 300 720\n"
                    "101000 click 246 722\n"  // the key from the belt
                    "102500 click 880 250\n"  // the lighthouse door
                    "104000 capture complete.png\n"
                    "106000 click 512 400\n"  // on to the lamp room's location: its stairs
                    "118500 move 512 180\n"
                    "119000 click 512 180\n"  // up through the door into the lamp room
                    "122000 capture lamp.png\n"
                    "122500 move 150 650\n"
                    "123000 click 150 650\n"  // the keeper's note
                    "126000 capture note.png\n"
                    "139500 click 512 400\n"  // the completion overlay, once the note has been read
                    "144000 click 912 724\n"  // the ending's skip plate
                    "149000 capture menu.png\n"
                    "150000 close\n";
}

// Developer mode and the Shore started from the console; a middle click on the mooring rope
// opens its object panel, and a click on its row "free" forces that state.
std::string ObjectPanelScript()
{
    return "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
           "10000 text Pia\n10100 key 13\n"
           "10600 cm cm:app.devmode\n10700 cm cm:location.start 1\n"
           "20000 move 340 660\n"
           "20500 click 340 660 middle\n"
           "21500 capture panel.png\n"
           "22000 move 384 587\n"
           "22500 click 384 587\n"  // the row "free", where the panel of this font draws it
           "23500 close\n";
}

struct Scenario {
    std::vector<std::string> scripts;  // played one after the other over the same user data
    std::unique_ptr<SampleRun> run;
    std::vector<bool> ended;  // each run ended with exit code 0
};

class SamplePlayTest : public ::testing::Test {
protected:
    static bool Skipped()
    {
#if defined(__SANITIZE_THREAD__)
        return true;  // the thread sanitizer's program would take minutes per run
#else
        return !sampletest::SampleGameBuilt();
#endif
    }
    static void SetUpTestSuite()
    {
        if (Skipped())
            return;
        const fs::path base = fs::temp_directory_path() / ("tesk-play-" + std::to_string(getpid()));
        sScenarios["resume"].scripts = {
            std::string(programtest::kNewGameToTheShore) + "44000 click 200 600\n"
                                                           "47000 capture first.png\n48000 close\n",
            // The title, the intro skipped, "Play": the Shore as it was left, without its tutorial.
            "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n10500 click 512 300\n"
            "36000 capture resumed.png\n36500 close\n"};
        sScenarios["boatman"].scripts = {std::string(programtest::kNewGameToTheShore) +
                                         "44000 click 420 330\n45500 capture greeting.png\n"
                                         "46000 click 420 330\n47500 click 420 330\n49000 click 420 330\n"
                                         "51000 close\n"};
        sScenarios["lantern"].scripts = {LanternAndMapScript()};
        sScenarios["complete"].scripts = {CompletionScript()};
        sScenarios["panel"].scripts = {ObjectPanelScript()};
        std::vector<std::thread> threads;
        for (auto& [name, scenario] : sScenarios) {
            scenario.run = std::make_unique<SampleRun>(base / name);
            threads.emplace_back([&scenario] {
                for (const std::string& script : scenario.scripts)
                    scenario.ended.push_back(scenario.run->Play(script));
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    static void TearDownTestSuite()
    {
        if (sScenarios.empty())
            return;
        fs::remove_all(fs::temp_directory_path() / ("tesk-play-" + std::to_string(getpid())));
        sScenarios.clear();
    }
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the playthroughs run in the AddressSanitizer suite, not under the thread sanitizer";
#endif
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
    }
    static const SampleRun& Played(const std::string& name)
    {
        const Scenario& scenario = sScenarios.at(name);
        for (size_t i = 0; i < scenario.ended.size(); ++i)
            EXPECT_TRUE(scenario.ended[i]) << name << ": run " << i << " did not end with exit code 0";
        return *scenario.run;
    }

    static inline std::map<std::string, Scenario> sScenarios;
};

// The share of a frame that may differ from its golden picture: the gulls, the spray and the
// hint's motes, and in the boathouse the flash light's dust and lens, move with the run's timing.
constexpr double kMoving = 0.02;
constexpr double kMovingAndLens = 0.05;

bool Warm(uint32_t rgb, int margin)
{
    return int(rgb >> 16) > int(rgb & 255) + margin;
}

// A captured frame read whole, for checks over many pixels.
struct Picture {
    explicit Picture(const fs::path& file) { pixels = goldentest::ReadPng(file, width, height); }
    bool Read() const { return width == 1024 && height == 768; }
    // 0xRRGGBB at (x, y).
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }
    // The mean of the three channels over the rectangle from (x0, y0) to (x1, y1), excluded.
    double Brightness(int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = At(x, y);
                sum += double((p >> 16) + (p >> 8 & 255) + (p & 255)) / 3.0;
            }
        return sum / double((x1 - x0) * (y1 - y0));
    }
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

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

// The boatman greets the player with his portrait between the dialog's black bars; once his
// greeting ends, the hint turns from him to the next stage of the story.
TEST_F(SamplePlayTest, TheBoatmansGreetingMovesTheHintToTheNextStage)
{
    const SampleRun& run = Played("boatman");
    const uint32_t bar = CapturedPixel(run.Frame("greeting.png"), 512, 20);
    EXPECT_LT(bar >> 16, 0x40u) << std::hex << bar;
    const uint32_t hat = CapturedPixel(run.Frame("greeting.png"), 150, 560);
    EXPECT_GT(hat >> 16, 0xC0u) << std::hex << hat;
    EXPECT_LT(hat & 255, 0x60u) << std::hex << hat;
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("HintState=\"journal\""), std::string::npos) << profile;
    goldentest::ExpectGoldenFile(run.Frame("greeting.png"), "play_boatman_greeting", kMoving);
}

// The lantern, its wick and its oil can merge on the belt into the lit lantern; hung in the
// dark boathouse, its flash light shows the torn map; the map put together sends the hint to
// the lighthouse door.
TEST_F(SamplePlayTest, TheLitLanternLightsTheBoathouseAndItsMapShowsTheWay)
{
    const SampleRun& run = Played("lantern");
    // Dark, then lit where the pointer is (the map on the wall) and still dark away from it.
    const uint32_t dark = CapturedPixel(run.Frame("dark.png"), 300, 220);
    const uint32_t lit = CapturedPixel(run.Frame("lit.png"), 300, 220);
    EXPECT_LT(dark >> 16, 0x80u) << std::hex << dark;
    EXPECT_GT(lit >> 16, 0xC0u) << std::hex << lit;
    EXPECT_LT(CapturedPixel(run.Frame("lit.png"), 900, 620) >> 16, 0x40u);
    // The whole map: the sea in its top left corner, the island's sand in its middle.
    const uint32_t sea = CapturedPixel(run.Frame("map.png"), 345, 300);
    EXPECT_GT(int(sea & 255), int(sea >> 16) + 40) << std::hex << sea;
    goldentest::ExpectGoldenFile(run.Frame("map.png"), "play_map_whole", kMovingAndLens);

    // While the map's popup is open the boathouse's lens follows the light: the shed is lit by
    // the pointer on either side of the popup and dark on the other, and the map's edge above
    // the popup, lit while the pointer was on it, is dark again.
    const Picture left(run.Frame("lens_left.png"));
    const Picture right(run.Frame("lens_right.png"));
    ASSERT_TRUE(left.Read() && right.Read());
    const double leftOfPopup[] = {left.Brightness(90, 340, 140, 390), right.Brightness(90, 340, 140, 390)};
    const double rightOfPopup[] = {left.Brightness(860, 340, 910, 390), right.Brightness(860, 340, 910, 390)};
    EXPECT_GT(leftOfPopup[0], 3 * leftOfPopup[1] + 5) << leftOfPopup[0] << " " << leftOfPopup[1];
    EXPECT_GT(rightOfPopup[1], 3 * rightOfPopup[0] + 5) << rightOfPopup[1] << " " << rightOfPopup[0];
    for (const Picture* frame : {&left, &right})
        EXPECT_LT(frame->Brightness(250, 180, 345, 192), 8.0) << "the lens stayed on the map";

    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("HintState=\"door\""), std::string::npos) << profile;
    for (const char* taken : {"lantern", "toolbox", "oilcan", "map"})
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + taken + "\" state=\"-1\""), std::string::npos) << taken;
    EXPECT_NE(profile.find("<Obj id=\"hook\" state=\"1\""), std::string::npos) << "the lantern hangs lit";
    EXPECT_NE(profile.find("<AppliedObj>BeltPack.lit_lantern</AppliedObj>"), std::string::npos);
    EXPECT_NE(run.Log().find("\nFlow: in-game board of shore\n"), std::string::npos);
}

// The developer's object panel of the mooring rope: a box per state and "Done", one under
// the other, each outlined all round, a line of the font tall, with its white caption
// inside it at a readable height; a click on "free" forces that state and frees the rope.
TEST_F(SamplePlayTest, TheObjectPanelShowsReadableRowsAndForcesAState)
{
    const SampleRun& run = Played("panel");
    const Picture frame(run.Frame("panel.png"));
    ASSERT_TRUE(frame.Read()) << run.Log();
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

// The cottage's find list and drawer, the key on the lighthouse door: the location ends with
// its completion overlay, the lamp room follows, and its keeper's note, read over the room,
// leads to the ending and the end of the story.
TEST_F(SamplePlayTest, TheFindListTheDrawersKeyAndTheDoorEndTheShoreAndTheNoteEndsTheStory)
{
    const SampleRun& run = Played("complete");
    ExpectInOrder(run.Log(), {"\nFlow: in-game board of shore\n", "\nFlow: story entry 2\n",
                              "\nFlow: loading location lamp_room\n", "\nFlow: in-game board of lamp_room\n",
                              "\nFlow: story entry 3\n", "\nFlow: cut-scene PX_ending\n", "\nFlow: main menu\n"});
    // The shore's record gives way to the lamp room's, which ends completed, past the list's end.
    const std::string profile = run.Profile();
    EXPECT_EQ(profile.find("<StandartLocation name=\"shore\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<StandartLocation name=\"lamp_room\" LevelToGo=\"Stairs\" HintState=\"note\" "
                           "PreCompleted=\"1\""),
              std::string::npos)
        << profile;
    EXPECT_NE(profile.find("<Obj id=\"note\" state=\"-1\""), std::string::npos) << "the note is taken";
    EXPECT_NE(profile.find("<StandartScene>4</StandartScene>"), std::string::npos) << "past the story's last entry";

    // The completion overlay darkens the shore: the sky's light grey is dim behind its text.
    const uint32_t sky = CapturedPixel(run.Frame("complete.png"), 512, 60);
    EXPECT_LT(sky >> 16, 0x70u) << std::hex << sky;
    // The drawer's close-up: the key's brass in it; the lamp room's note is paper on its floor.
    EXPECT_TRUE(Warm(CapturedPixel(run.Frame("drawer.png"), 512, 400), 100));
    const uint32_t note = CapturedPixel(run.Frame("lamp.png"), 150, 650);
    EXPECT_GT(note & 255, 0xA0u) << std::hex << note;
    goldentest::ExpectGoldenFile(run.Frame("found.png"), "play_cottage_found", kMoving);
    goldentest::ExpectGoldenFile(run.Frame("complete.png"), "play_shore_complete", kMoving);
}

} // namespace
