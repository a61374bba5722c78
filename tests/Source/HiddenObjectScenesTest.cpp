// The hidden-object scenes of the sample game played through the real program, headless, by
// input scripts: every object of a scene found among its clutter, the missed-click penalty
// that random clicking brings on and that holds clicks back while it lasts, and the things the
// scenes do on the way. Each scene is entered from the developer's console, so a scene is
// played whatever the story's way to it asks first. The runs start together before the first
// check.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using goldentest::CapturedPicture;
using programtest::CapturedPixel;
using programtest::SampleRun;

struct Point {
    int x;
    int y;
};

// The title and the intro skipped, a new player, then the Shore started from the console (no
// difficulty chosen, so no tutorial question); the steps after it wait for its board, however
// long the loading thread takes.
std::string StartShore()
{
    return std::string(programtest::kTitleAndIntroSkipped) + "10000 text Ida\n10100 key 13\n"
           "10600 cm cm:app.devmode\n11000 cm cm:location.start 1\n33000 wait Flow: in-game board of shore\n";
}

// Clicks every 1.5 s from t on; t ends after the last.
std::string ClickEach(int& t, const std::vector<Point>& points)
{
    std::string lines;
    for (const Point& at : points) {
        lines += std::to_string(t) + " click " + std::to_string(at.x) + ' ' + std::to_string(at.y) + '\n';
        t += 1500;
    }
    return lines;
}

// Five clicks on bare wall, each well within the penalty's window of the one before.
std::string Misses(int t, Point at)
{
    std::string lines;
    for (int i = 0; i < 5; ++i)
        lines += std::to_string(t + 400 * i) + " click " + std::to_string(at.x + 8 * i) + ' ' + std::to_string(at.y) + '\n';
    return lines;
}

// The Cottage's fourteen things, in the order the find list comes to name them: candles,
// spectacles and the moth; pennies, mug and compass; pipe, bell, thimble and spoon.
const std::vector<Point> kCottageFinds = {{236, 238}, {318, 362}, {568, 530}, {640, 410}, {806, 236},
                                          {123, 192}, {632, 408}, {90, 640},  {250, 300}, {228, 334},
                                          {924, 614}, {568, 94},  {676, 326}, {880, 318}};
const char* const kCottageObjects[] = {"candle1", "candle2", "candle3", "spectacles", "moth",  "coin1",   "coin2",
                                       "coin3",   "cup",     "compass", "pipe",       "bell",  "thimble", "spoon"};

// Into the Cottage; five missed clicks freeze it, and the hatch clicked then says nothing;
// once the freeze is over its click gets its remark (the ladder is not down yet), passed by a
// click; then everything on the list is found.
std::string CottageScript()
{
    std::string script = StartShore() + "37000 cm cm:level.jump 1\n41000 capture cottage.png\n";
    script += Misses(42000, {452, 360});
    script += "44200 capture penalty.png\n44500 click 650 50\n46000 capture frozen.png\n"
              "50500 click 650 50\n52000 capture remark.png\n53000 click 650 50\n";
    int t = 54500;
    script += ClickEach(t, kCottageFinds);
    // The list done, the panel's word of it over; the hint, charged, marks the ladder.
    const auto at = [&](int offset, const std::string& line) { return std::to_string(t + offset) + " " + line + "\n"; };
    script += at(2500, "capture done.png") + at(10500, "move 1000 300") + at(10800, "capture ladder.png") +
              at(11000, "cm cm:location.fillHint") + at(11500, "click 980 724") + at(12300, "capture hint_ladder.png") +
              at(13000, "close");
    return script;
}

// The Lamp Room's twelve, up the stairs: feather, shell and the three screws; bottle, wick
// trimmer and spyglass; watch, funnel, brush and moth.
const std::vector<Point> kLampRoomFinds = {{296, 500}, {762, 410}, {132, 412}, {118, 604}, {808, 588}, {182, 402},
                                           {988, 222}, {122, 472}, {846, 404}, {900, 532}, {912, 592}, {686, 300}};
const char* const kLampRoomObjects[] = {"feather",  "shell", "screw1", "screw2", "screw3", "bottle",
                                        "scissors", "spyglass", "watch", "funnel", "brush",  "moth"};

// First the dark tower stairs: the pointer rests on a wall lamp; the matches on the landing
// come into the belt, two of them; one held to the window and to the door is turned away, then
// lights the lamp by the window, and the one left in hand the lamp above the rail; the hint
// then marks the door. Up the stairs and on past the watch room, before the finds, a photo of the room (the display's
// Photo button), put away by a click.
std::string LampRoomScript()
{
    std::string script = std::string(programtest::kTitleAndIntroSkipped) + "10000 text Ida\n10100 key 13\n"
                         "10600 cm cm:app.devmode\n11000 cm cm:location.start 2\n"
                         "16000 wait Flow: in-game board of lamp_room\n"
                         "19000 move 1000 600\n19500 capture stairs.png\n"
                         "20000 move 280 364\n20150 capture lamp_entered.png\n21500 capture lamp_rested.png\n"
                         "22000 click 628 312\n26000 move 512 740\n27000 capture two_matches.png\n"
                         "27200 click 246 722\n28000 click 180 210\n28800 capture window.png\n30500 click 500 500\n"
                         "32000 move 512 740\n33000 click 246 722\n34000 click 512 180\n34800 capture door.png\n"
                         "36500 click 500 500\n37500 move 512 740\n38500 click 246 722\n39500 click 280 364\n"
                         "42000 click 896 204\n44000 move 1000 600\n45000 capture lit.png\n"
                         "45200 cm cm:location.fillHint\n45500 click 980 724\n46300 capture hint_door.png\n"
                         "48000 move 512 180\n48500 click 512 180\n"  // up the stairs
                         "50000 cm cm:level.jump 2\n"                  // past the watch room
                         "53000 move 1000 300\n54000 capture start.png\n"
                         "54500 click 908 44\n57000 click 512 200\n59000 capture after_photo.png\n";
    int t = 60000;
    script += ClickEach(t, kLampRoomFinds);
    // The remark that the note has shown, passed by a click on the bare wall: the list's
    // panel is back.
    script += std::to_string(t + 3000) + " click 30 500\n" + std::to_string(t + 11000) + " capture done.png\n" +
              std::to_string(t + 11500) + " close\n";
    return script;
}

// The Loft's thirteen, entered from the console: the three amber floats, starfish and
// horseshoe; fish hook, anchor and crab; shell, bottle, feather and candle; then, last, the
// watch under the sail-cloth over the sea chest. Then back down through the hatch in its floor.
const std::vector<Point> kLoftFinds = {{60, 232},  {232, 300}, {176, 118}, {804, 288}, {382, 300}, {112, 368},
                                       {646, 340}, {398, 596}, {262, 512}, {700, 526}, {560, 400}, {960, 420}};
const char* const kLoftObjects[] = {"float1", "float2", "float3", "starfish", "horseshoe", "hook",  "anchor",
                                    "crab",   "shell",  "bottle", "feather",  "candle",    "watch"};

// Before the finds: the pointer passes over the roosting pigeon, then rests on it; it rests on
// the sail-cloth. After twelve finds the hint is asked for while only the watch is left under
// the cloth, again once the cloth is pulled away, and the watch is taken.
std::string LoftScript()
{
    std::string script = StartShore() + "37000 cm cm:level.jump 3\n"  // the loft, whatever the story asks first
                                         "44000 move 1000 300\n45000 capture start.png\n"
                                         "46000 move 474 228\n46300 move 600 360\n47000 capture pigeon_passed.png\n"
                                         "47500 move 474 228\n49000 capture pigeon_rested.png\n"
                                         "49500 move 520 498\n49650 capture cloth_entered.png\n"
                                         "51000 capture cloth_rested.png\n51500 move 1000 300\n";
    int t = 52000;
    script += ClickEach(t, kLoftFinds);
    const auto at = [&](int offset, const std::string& line) { return std::to_string(t + offset) + " " + line + "\n"; };
    script += at(0, "capture twelve.png") + at(500, "cm cm:location.fillHint") + at(1000, "click 980 724") +
              at(2000, "capture hint_cloth.png") + at(3500, "click 520 498") + at(5500, "capture cloth_gone.png") +
              at(6000, "cm cm:location.fillHint") + at(6500, "click 980 724") + at(7500, "capture hint_watch.png") +
              at(9000, "click 600 548") + at(11500, "capture done.png") + at(12000, "click 910 670") +
              at(16000, "capture back.png") + at(16500, "close");
    return script;
}

// Ink across the first label of the find list's top row, on the panel's parchment.
int InkedFirstLabel(const fs::path& frame)
{
    const CapturedPicture picture(frame);
    int inked = 0;
    for (int x = 260; x <= 370; x += 2)
        inked += (picture.At(x, 662) >> 16) < 0x80u;
    return inked;
}

// Pixels of the panel's light parchment along a row below the list's labels.
int PanelParchment(const fs::path& frame)
{
    const CapturedPicture picture(frame);
    int light = 0;
    for (int x = 260; x <= 760; x += 2) {
        const uint32_t p = picture.At(x, 740);
        light += (p >> 16 & 255) > 200 && (p >> 8 & 255) > 190 && (p & 255) > 150 ? 1 : 0;
    }
    return light;
}

// Pixels of the great lamp's warm beam on a circle round the lamp, clear of the lens and of
// the brass railing: the turning beam crosses it twice, the room alone is dark glass, wall and
// shelves there.
int BeamPixels(const fs::path& frame)
{
    const CapturedPicture picture(frame);
    int lit = 0;
    for (int step = 0; step < 720; ++step) {
        const double angle = step * 3.14159265358979 / 360.0;
        const int x = int(512 + 230 * std::cos(angle));
        const int y = int(300 + 230 * std::sin(angle));
        if (y >= 458 && y <= 492)
            continue;
        const uint32_t rgb = picture.At(x, y);
        lit += rgb != ~0u && (rgb >> 16) > 200 && ((rgb >> 8) & 255) > 180 && (rgb & 255) > 100;
    }
    return lit;
}

// Ink across both rows of the find list's labels, wherever a label stands.
int InkedLabels(const fs::path& frame)
{
    const CapturedPicture picture(frame);
    int inked = 0;
    for (int y : {662, 684})
        for (int x = 220; x <= 810; x += 2)
            inked += (picture.At(x, y) >> 16) < 0x80u;
    return inked;
}

// A line of light text across the dialog's panel, in the band of rows from y down: true where
// more than a few pixels are inked.
bool DialogLine(const fs::path& frame, int y)
{
    const CapturedPicture picture(frame);
    int inked = 0;
    for (int row = y; row < y + 16; row += 2) {
        for (int x = 160; x < 870; x += 2) {
            const uint32_t rgb = picture.At(x, row);
            inked += rgb != ~0u && (rgb >> 16) > 0xC0 && ((rgb >> 8) & 255) > 0xB0;
        }
    }
    return inked > 12;
}

// How many pixels of the rectangle are near white (the parchment of the find list is not).
int WhitePixels(const fs::path& frame, int x0, int y0, int x1, int y1)
{
    const CapturedPicture picture(frame);
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t rgb = picture.At(x, y);
            count += rgb != ~0u && (rgb >> 16) > 200 && ((rgb >> 8) & 255) > 200 && (rgb & 255) > 200;
        }
    return count;
}

// How many pixels within `radius` of (cx, cy) are clearly brighter in `now` than in `before`:
// the hint's mark over its target.
int Brightened(const fs::path& before, const fs::path& now, int cx, int cy, int radius)
{
    const CapturedPicture a(before);
    const CapturedPicture b(now);
    auto sum = [](uint32_t rgb) { return int(rgb >> 16) + int((rgb >> 8) & 255) + int(rgb & 255); };
    int count = 0;
    for (int y = cy - radius; y <= cy + radius; y += 2)
        for (int x = cx - radius; x <= cx + radius; x += 2)
            count += a.At(x, y) != ~0u && b.At(x, y) != ~0u && sum(b.At(x, y)) > sum(a.At(x, y)) + 60;
    return count;
}

bool Pale(uint32_t rgb, int floor)
{
    return int(rgb >> 16) > floor && int((rgb >> 8) & 255) > floor && int(rgb & 255) > floor - 40;
}

bool Greenish(uint32_t rgb)
{
    return int((rgb >> 8) & 255) > int(rgb >> 16) + 10 && int((rgb >> 8) & 255) > int(rgb & 255);
}

class HiddenObjectScenesTest : public programtest::PlayedRunsTest<HiddenObjectScenesTest> {
public:
    static constexpr const char* kRunFolder = "tesk-scenes";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("cottage", {CottageScript()});
        runs.Add("lamp_room", {LampRoomScript()});
        runs.Add("loft", {LoftScript()});
    }
};

// The Cottage: the moth has come in to the coat as the list came up naming it; random clicks
// freeze the room under the penalty's hourglass and its line of text, the hatch clicked then
// gets no answer, and its remark only after the freeze; all fourteen hidden things are found,
// which lets the loft ladder down.
TEST_F(HiddenObjectScenesTest, TheCottageIsFoundThingByThingAndRandomClicksFreezeIt)
{
    const SampleRun& run = Played("cottage");
    const std::string& log = run.Log();
    programtest::ExpectInOrder(log, {"Flow: loading location shore", "Flow: in-game board of shore"});
    EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;

    // The moth, pale on the keeper's olive coat while it is to be found, gone once found.
    const uint32_t moth = CapturedPixel(run.Frame("cottage.png"), 800, 235);
    EXPECT_TRUE(Pale(moth, 0xA0)) << std::hex << moth;
    const uint32_t coat = CapturedPixel(run.Frame("done.png"), 800, 235);
    EXPECT_TRUE(Greenish(coat)) << std::hex << coat;

    // The freeze shows: the hourglass's dark cap over the pale wall, and the dark band behind
    // the line of text; both gone once the freeze is over.
    for (const Point& at : {Point{512, 276}, Point{300, 433}}) {
        const uint32_t frozen = CapturedPixel(run.Frame("penalty.png"), at.x, at.y);
        const uint32_t before = CapturedPixel(run.Frame("cottage.png"), at.x, at.y);
        const uint32_t after = CapturedPixel(run.Frame("done.png"), at.x, at.y);
        EXPECT_LT(frozen >> 16, 0x70u) << at.x << "," << at.y << std::hex << " " << frozen;
        EXPECT_GT(before >> 16, 0x90u) << at.x << "," << at.y << std::hex << " " << before;
        EXPECT_GT(after >> 16, 0x90u) << at.x << "," << at.y << std::hex << " " << after;
    }

    // The hatch's remark (white letters in its box over the find list's panel) only after the
    // freeze.
    EXPECT_LT(WhitePixels(run.Frame("frozen.png"), 150, 620, 870, 720), 20);
    EXPECT_GT(WhitePixels(run.Frame("remark.png"), 150, 620, 870, 720), 300);

    EXPECT_GE(InkedFirstLabel(run.Frame("cottage.png")), 4);

    const std::string profile = run.Profile();
    for (const char* object : kCottageObjects)
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + object + "\" state=\"-1\""), std::string::npos) << object;
    EXPECT_NE(profile.find("<Obj id=\"hatch_shut\" state=\"-1\""), std::string::npos) << "the ladder is down";
    // The list done, the hint marks the ladder up to the loft.
    EXPECT_GT(Brightened(run.Frame("ladder.png"), run.Frame("hint_ladder.png"), 650, 150, 80), 20);
    EXPECT_NE(profile.find("HintState=\"loft\""), std::string::npos) << profile;
}

// Each scene hides some of its finds: part of a find lies under another thing (the split log
// over the cottage's pipe, the open book over one lens of its spectacles, a fold of netting over the loft's crab, a loose chart over the lamp
// room's spyglass) while the rest of it shows, and corners lie in shadow. The scenes as a
// player first meets them, each beside its golden picture.
TEST_F(HiddenObjectScenesTest, EachSceneHidesSomeOfItsFindsPartlyUnderOtherThings)
{
    struct Cover {
        const char* run;
        const char* frame;
        const char* golden;
        Point covered;  // inside the find's area, under the cover
        Point shown;    // inside the find's area, the find itself
        bool (*isCover)(uint32_t);
        bool (*isFind)(uint32_t);
    };
    const auto brown = [](uint32_t rgb) {  // the log's bark
        return (rgb >> 16) >= 0x50 && (rgb >> 16) < 0x88 && int(rgb >> 16) > int(rgb & 255) + 0x28;
    };
    const auto cloth = [](uint32_t rgb) {
        const int r = int(rgb >> 16), g = int(rgb >> 8 & 255), b = int(rgb & 255);
        return r > 0x90 && g > 0x88 && r - g < 0x18 && b < r - 0x10;
    };
    const auto paper = [](uint32_t rgb) { return (rgb >> 16) > 0xD0 && (rgb >> 8 & 255) > 0xC8 && (rgb & 255) > 0xA8; };
    const auto dark = [](uint32_t rgb) { return (rgb >> 16) < 0x28; };  // the pipe bowl's rim in the shadow
    const auto red = [](uint32_t rgb) { return (rgb >> 16) > 0xB0 && int(rgb >> 16) > int(rgb >> 8 & 255) + 0x50; };
    const auto brass = [](uint32_t rgb) { return (rgb >> 16) > 0xC0 && int(rgb >> 16) > int(rgb & 255) + 0x40; };
    const auto rim = [](uint32_t rgb) {  // the spectacles' dark brown wire
        return (rgb >> 16) >= 0x48 && (rgb >> 16) < 0x70 && (rgb & 255) < 0x30;
    };
    const Cover covers[] = {
        {"cottage", "cottage.png", "scene_cottage", {912, 621}, {909, 611}, +brown, +dark},
        {"cottage", "cottage.png", "scene_cottage", {652, 412}, {636, 412}, +paper, +rim},
        {"loft", "start.png", "scene_loft", {410, 602}, {400, 596}, +cloth, +red},
        {"lamp_room", "start.png", "scene_lamp_room", {145, 474}, {110, 472}, +paper, +brass},
    };
    for (const Cover& cover : covers) {
        const SampleRun& run = Played(cover.run);
        const uint32_t under = CapturedPixel(run.Frame(cover.frame), cover.covered.x, cover.covered.y);
        const uint32_t shown = CapturedPixel(run.Frame(cover.frame), cover.shown.x, cover.shown.y);
        EXPECT_TRUE(cover.isCover(under)) << cover.run << ": the cover " << std::hex << under;
        EXPECT_TRUE(cover.isFind(shown)) << cover.run << ": the find beside it " << std::hex << shown;
        goldentest::ExpectGoldenFile(run.Frame(cover.frame), cover.golden, 0.02);
    }
}

// The mean of each colour channel over a square of `size` pixels from (x, y).
struct Rgb {
    double r, g, b;
};
Rgb MeanRgb(const CapturedPicture& picture, int x, int y, int size = 8)
{
    Rgb sum{0, 0, 0};
    for (int row = y; row < y + size; ++row)
        for (int column = x; column < x + size; ++column) {
            const uint32_t rgb = picture.At(column, row);
            sum.r += rgb >> 16 & 255;
            sum.g += rgb >> 8 & 255;
            sum.b += rgb & 255;
        }
    const double n = size * size;
    return {sum.r / n, sum.g / n, sum.b / n};
}

// The largest difference of a channel between two colours.
double Apart(const Rgb& a, const Rgb& b)
{
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// Each scene sets look-alikes of its finds among its clutter, none of them on its list: a
// brass bottle cap beside the cottage's thimble on the sill and a copper coat button on its
// desk, of the pennies' copper and the desk's brown alike; plain amber beads in the loft's
// net among the floats. Each is of its find's colour, and the cap and the bead stand out
// from what lies beside them as their finds do.
TEST_F(HiddenObjectScenesTest, EachSceneSetsLookAlikesOfItsFindsOffItsList)
{
    struct LookAlike {
        const char* run;
        const char* frame;
        const char* name;
        Point decoy, find, beside;
        bool standsOut;
    };
    const LookAlike lookAlikes[] = {
        {"cottage", "cottage.png", "the cap by the thimble", {712, 330}, {672, 326}, {740, 330}, true},
        {"cottage", "cottage.png", "the button on the desk", {556, 414}, {119, 188}, {580, 426}, false},
        {"loft", "start.png", "a bead among the floats", {146, 326}, {228, 296}, {170, 346}, true},
    };
    for (const LookAlike& look : lookAlikes) {
        const CapturedPicture picture(Played(look.run).Frame(look.frame));
        ASSERT_TRUE(picture.FullSize()) << look.run;
        const Rgb decoy = MeanRgb(picture, look.decoy.x, look.decoy.y);
        EXPECT_LT(Apart(decoy, MeanRgb(picture, look.find.x, look.find.y)), 40.0) << look.name;
        const double beside = Apart(decoy, MeanRgb(picture, look.beside.x, look.beside.y));
        if (look.standsOut)
            EXPECT_GT(beside, 40.0) << look.name;
        else
            EXPECT_LT(beside, 40.0) << look.name << " matches what it lies on";
    }
}

// The Lamp Room: its list comes up on the panel at the head of the stairs; a photo of the
// room leaves out the lamp's beam; all twelve are found and the list is empty.
TEST_F(HiddenObjectScenesTest, TheLampRoomsTwelveThingsAreFoundAmongItsStores)
{
    const SampleRun& run = Played("lamp_room");
    programtest::ExpectInOrder(run.Log(), {"Flow: loading location lamp_room", "Flow: in-game board of lamp_room"});
    EXPECT_GE(InkedFirstLabel(run.Frame("start.png")), 4);
    // Nothing left to find: the panel has slid away.
    EXPECT_GT(PanelParchment(run.Frame("start.png")), 200);
    EXPECT_LT(PanelParchment(run.Frame("done.png")), 20) << "the panel is still out";
    // The list done, the keeper's note lies under the desk.
    const uint32_t note = CapturedPixel(run.Frame("done.png"), 150, 650);
    EXPECT_GT(note & 255, 0xA0u) << std::hex << note;

    // The photo shows the room without the turning beam, which is back on the screen once
    // the photo has been taken; the gold cloth on the railing is in the picture.
    const fs::path photo = run.Data() / "0" / "photo_1.png";
    ASSERT_TRUE(fs::exists(photo));
    EXPECT_GE(BeamPixels(run.Frame("start.png")), 3);
    EXPECT_EQ(BeamPixels(photo), 0);
    EXPECT_GE(BeamPixels(run.Frame("after_photo.png")), 3);
    const uint32_t cloth = CapturedPixel(photo, 716, 520);
    EXPECT_GT(int(cloth >> 16), int(cloth & 255) + 60) << std::hex << cloth;

    const std::string profile = run.Profile();
    for (const char* object : kLampRoomObjects)
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + object + "\" state=\"-1\""), std::string::npos) << object;
}


// The tower stairs: the matches on the landing come into the belt two at a time; held to the
// window a match gets the window's own answer (one line), held to the door the door's answer
// for anything held (two lines); one match lights each wall lamp, so both are lit and the belt
// is empty. A dark lamp's outline rises only once the pointer has rested on it.
TEST_F(HiddenObjectScenesTest, TheTowerStairsAreLitWithTheirTwoMatchesOneByOne)
{
    const SampleRun& run = Played("lamp_room");
    const std::string profile = run.Profile();
    for (const char* lamp : {"lamp_window", "lamp_rail", "matches"})
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + lamp + "\" state=\"-1\""), std::string::npos) << lamp;
    EXPECT_NE(profile.find("<BeltPackItems>0</BeltPackItems>"), std::string::npos) << "no match left";

    // Both lit, the hint marks the door up.
    EXPECT_GT(Brightened(run.Frame("lit.png"), run.Frame("hint_door.png"), 512, 180, 80), 20);

    // The lamps' glass, dark amber on the stairs, bright once lit.
    for (const Point& glass : {Point{280, 364}, Point{896, 204}}) {
        const uint32_t dark = CapturedPixel(run.Frame("stairs.png"), glass.x, glass.y);
        const uint32_t lit = CapturedPixel(run.Frame("lit.png"), glass.x, glass.y);
        EXPECT_LT(dark >> 16, 0x70u) << std::hex << dark;
        EXPECT_GT(lit >> 16, 0xE0u) << std::hex << lit;
        EXPECT_GT((lit >> 8) & 255, 0xB0u) << std::hex << lit;
    }

    // The match box in the belt's first slot with its count.
    const uint32_t box = CapturedPixel(run.Frame("two_matches.png"), 240, 722);
    EXPECT_GT(int(box & 255), int(box >> 16) + 40) << std::hex << box;

    EXPECT_TRUE(DialogLine(run.Frame("window.png"), 646));
    EXPECT_FALSE(DialogLine(run.Frame("window.png"), 678)) << "the window's answer is one line";
    EXPECT_TRUE(DialogLine(run.Frame("door.png"), 646));
    EXPECT_TRUE(DialogLine(run.Frame("door.png"), 678)) << "the door's answer runs to two lines";
    EXPECT_FALSE(DialogLine(run.Frame("stairs.png"), 646));

    const uint32_t entered = CapturedPixel(run.Frame("lamp_entered.png"), 251, 364);
    const uint32_t rested = CapturedPixel(run.Frame("lamp_rested.png"), 251, 364);
    EXPECT_GT(int(rested >> 16), int(entered >> 16) + 40) << std::hex << entered << " " << rested;
}

// The Loft: up through the Cottage's hatch to a find list of its own; all thirteen are found,
// and the hatch in its floor leads back down to the Cottage (its dark stove where the loft
// has the rafters and oars). The pigeon stays while the pointer only passes and flies once it
// rests; the cloth's outline rises only after a moment's rest; the hint shows the cloth while
// it hides the last thing on the list, and the watch once the cloth is gone.
TEST_F(HiddenObjectScenesTest, TheLoftAboveTheCottageHasThirteenThingsOfItsOwn)
{
    const SampleRun& run = Played("loft");
    EXPECT_GE(InkedFirstLabel(run.Frame("start.png")), 4);
    EXPECT_GE(InkedLabels(run.Frame("twelve.png")), 4) << "the watch is still to find";
    EXPECT_LT(InkedFirstLabel(run.Frame("done.png")), 2) << "nothing left to find";
    const std::string profile = run.Profile();
    for (const char* object : kLoftObjects)
        EXPECT_NE(profile.find(std::string("<Obj id=\"") + object + "\" state=\"-1\""), std::string::npos) << object;
    const uint32_t loft = CapturedPixel(run.Frame("done.png"), 870, 360);
    const uint32_t stove = CapturedPixel(run.Frame("back.png"), 870, 360);
    EXPECT_GT(int(loft >> 16), int(loft & 255) + 20) << std::hex << loft;
    EXPECT_LT(stove >> 16, 0x50u) << std::hex << stove;
    EXPECT_LT(int(stove >> 16) - int(stove & 255), 12) << std::hex << stove;

    // The pigeon's grey against the dormer's pale glass: still there after the pointer passed,
    // gone after it rested.
    const uint32_t pigeon = CapturedPixel(run.Frame("pigeon_passed.png"), 470, 230);
    const uint32_t glass = CapturedPixel(run.Frame("pigeon_rested.png"), 470, 230);
    EXPECT_LT(pigeon >> 16, 0x90u) << std::hex << pigeon;
    EXPECT_GT(int(glass & 255), int(pigeon & 255) + 40) << std::hex << pigeon << " " << glass;

    // The cloth's outline along its left edge over the dark boards: not yet as the pointer
    // arrives, pale once it has rested.
    const uint32_t entered = CapturedPixel(run.Frame("cloth_entered.png"), 382, 500);
    const uint32_t rested = CapturedPixel(run.Frame("cloth_rested.png"), 382, 500);
    EXPECT_GT(int(rested >> 16), int(entered >> 16) + 40) << std::hex << entered << " " << rested;

    // The hint's warm ring: round the cloth (its left side on the cloth, the watch's side
    // left dark), then round the watch on the bare chest.
    const auto brighter = [&](const char* frame, const char* before, Point at) {
        const uint32_t lit = CapturedPixel(run.Frame(frame), at.x, at.y);
        const uint32_t bare = CapturedPixel(run.Frame(before), at.x, at.y);
        return int(lit >> 16) + int((lit >> 8) & 255) > int(bare >> 16) + int((bare >> 8) & 255) + 60;
    };
    EXPECT_TRUE(brighter("hint_cloth.png", "twelve.png", {480, 498})) << "the hint shows the cloth";
    EXPECT_FALSE(brighter("hint_cloth.png", "twelve.png", {600, 508})) << "the hint shows no watch through the cloth";
    EXPECT_TRUE(brighter("hint_watch.png", "cloth_gone.png", {600, 508})) << "the hint shows the watch";
    EXPECT_FALSE(brighter("hint_watch.png", "cloth_gone.png", {480, 498}));
}

} // namespace
