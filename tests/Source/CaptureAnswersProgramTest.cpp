// The jetty's net put over every object of the Shore in one played run, headless: where the
// content places each object (read from the scene's own file, so a new object is tried too),
// at the start of a new game and again, where several objects share a place, once the story
// has moved on. Each object answers once: its own remark, never the default wrong-item
// remark followed by the net hanging over it; the net goes back to its place on the jetty;
// and the boatman, netted first, can still be talked to.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "_fendle/GoldenPicture.h"

namespace {

namespace fs = std::filesystem;
using goldentest::CapturedPicture;
using programtest::Route;
using programtest::SampleRun;

const fs::path kShore = fs::path(TESK_TEST_DATA_DIR) / ".." / ".." / ".." / "content" / "world" / "locations" /
                        "shore" / "Shore" / "gameobjects.xml";

// The value of attribute `name` in the tag that starts at `at`; empty when it has none.
std::string Attribute(const std::string& text, size_t at, const std::string& name)
{
    const size_t end = text.find('>', at);
    const size_t found = text.find(' ' + name + "=\"", at);
    if (found == std::string::npos || found > end)
        return std::string();
    const size_t start = found + name.size() + 3;
    return text.substr(start, text.find('"', start) - start);
}

// A place of the scene where the net is put down: the centre of an object's collision
// rectangle, the objects lying there, and whether one of them is the net's own catch, which
// it holds until it is taken up again.
struct Place {
    int x = 0, y = 0;
    std::vector<std::string> objects;
    bool catches = false;
};

// The places of the scene's game objects other than `capturer`, in the file's order. Places
// on the belt's strip (y 676 and below) and off the screen are left out: nothing that takes a
// click lies there.
std::vector<Place> PlacesOf(const std::string& scene, const std::string& capturer)
{
    std::vector<Place> places;
    std::map<std::pair<int, int>, size_t> byCentre;
    for (size_t at = scene.find("<GameObject "); at != std::string::npos; at = scene.find("<GameObject ", at + 1)) {
        const std::string name = Attribute(scene, at, "name");
        size_t end = scene.find("</GameObject>", at);
        const size_t next = scene.find("<GameObject ", at + 1);
        if (end == std::string::npos || (next != std::string::npos && next < end))
            end = next;  // a self-closing element
        const std::string element = scene.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t rect = element.find("<CollisionRect ");
        if (name == capturer || rect == std::string::npos)
            continue;
        int x = 0, y = 0;
        if (std::sscanf(Attribute(element, rect, "center").c_str(), "%d %d", &x, &y) != 2 || x < 0 || y < 0 ||
            x >= 1024 || y >= 676)
            continue;
        auto [found, added] = byCentre.emplace(std::make_pair(x, y), places.size());
        if (added)
            places.push_back(Place{x, y, {}, false});
        Place& place = places[found->second];
        place.objects.push_back(name);
        // Listed as a capture object with no release: the net stays over it.
        const size_t captures = element.find("<CaptureObjects>");
        if (captures != std::string::npos) {
            const std::string list = element.substr(captures, element.find("</CaptureObjects>", captures) - captures);
            const size_t entry = list.find("<Object name=\"" + capturer + "\"");
            if (entry != std::string::npos && list.find("SetDecapture", entry) == std::string::npos)
                place.catches = true;
        }
    }
    return places;
}

std::vector<Place> ShorePlaces()
{
    return PlacesOf(programtest::ReadFile(kShore), "net");
}

constexpr int kNetX = 620, kNetY = 560;  // the net on the jetty
constexpr int kAsideX = 1000, kAsideY = 300;  // the sea beside the jetty: nothing to click

// The net taken up (from the jetty, or from its catch) and put down on each place; a click
// aside passes the answer (and closes a close-up the place opened); the frame `<prefix>_<i>`
// then shows the shore again.
void NetOverEach(Route& route, const std::vector<Place>& places, const std::string& prefix)
{
    int fromX = kNetX, fromY = kNetY;
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        route.Click(fromX, fromY, 800).Click(place.x, place.y, 1500).Click(kAsideX, kAsideY, 1500);
        route.Move(kAsideX, kAsideY, 300).Capture(prefix + "_" + std::to_string(i) + ".png");
        fromX = place.catches ? place.x : kNetX;
        fromY = place.catches ? place.y : kNetY;
    }
    // Taken up from its catch, the net is put back on the jetty's planks beside its place.
    if (fromX != kNetX || fromY != kNetY)
        route.Click(fromX, fromY, 800).Click(kAsideX, kAsideY, 1500);
}

// A new game: the net over every place of the Shore. Then the boatman's greeting (four
// clicks on him), the mooring rope dragged off its bollard and the lock's dials set: the
// anchor takes finds, the boatman asks, the boathouse doors and the cottage's door are
// clear. The net over every place where several objects lie, once more.
std::string NetScript()
{
    const std::vector<Place> places = ShorePlaces();
    std::vector<Place> shared;
    for (const Place& place : places)
        if (place.objects.size() > 1)
            shared.push_back(place);
    Route route(programtest::kNewGameToTheShore, 44000);
    route.Move(kAsideX, kAsideY, 600).Capture("start.png");
    NetOverEach(route, places, "start");
    for (int i = 0; i < 4; ++i)
        route.Click(556, 400, 1800);
    route.Drag(340, 640, 460, 640).Wait(1000);
    route.Click(690, 276, 2500).Click(652, 394, 400).Click(652, 394, 400).Click(512, 394, 600);
    route.Click(512, 394, 400).Click(512, 394, 400);
    for (int i = 0; i < 5; ++i)
        route.Click(372, 394, 400);
    route.Wait(4000).Move(kAsideX, kAsideY, 600).Capture("told.png");
    NetOverEach(route, shared, "told");
    return route.Close();
}

class CaptureAnswersProgramTest : public programtest::PlayedRunsTest<CaptureAnswersProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-capture-answers";
    static void AddRuns(programtest::RunSet& runs) { runs.Add("net", {NetScript()}); }
};

// After each answer is passed by one click, the shore is as it was before the net was taken
// up: no second answer darkens it, and the net lies on the jetty. A net that hangs over
// something shows there and not on the jetty, as it does over the moth, its catch.
TEST_F(CaptureAnswersProgramTest, EveryObjectOfTheShoreAnswersTheNetOnceAndTheNetGoesBack)
{
    const SampleRun& run = Played("net");
    const std::vector<Place> places = ShorePlaces();
    ASSERT_GT(places.size(), 10u) << kShore;
    std::vector<Place> shared;
    for (const Place& place : places)
        if (place.objects.size() > 1)
            shared.push_back(place);
    ASSERT_GT(shared.size(), 3u);
    for (const auto& [prefix, list] : {std::make_pair("start", places), std::make_pair("told", shared)}) {
        const CapturedPicture before(run.Frame(std::string(prefix) + ".png"));
        ASSERT_TRUE(before.FullSize()) << run.Log();
        for (size_t i = 0; i < list.size(); ++i) {
            const Place& place = list[i];
            std::string names;
            for (const std::string& name : place.objects)
                names += ' ' + name;
            const CapturedPicture after(run.Frame(std::string(prefix) + "_" + std::to_string(i) + ".png"));
            ASSERT_TRUE(after.FullSize()) << prefix << names;
            EXPECT_LT(programtest::ChangedPixels(before, after, 0, 0, 1024, 140), 2000) << prefix << names << ": the shore darkened";
            const int net = programtest::ChangedPixels(before, after, kNetX - 28, kNetY - 38, 56, 76);
            if (place.catches)
                EXPECT_GT(net, 300) << prefix << names << ": the net does not hold its catch";
            else
                EXPECT_LT(net, 60) << prefix << names << ": the net is not back on the jetty";
        }
    }
    // The boatman, netted first, gave his greeting after: the boathouse's and the cottage's
    // doors were cleared on the way, and the net holds nothing at the end.
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<Obj id=\"boatman\" state=\"-1\""), std::string::npos) << profile;
    EXPECT_NE(profile.find("<Obj id=\"to_cottage\" state=\"1\""), std::string::npos) << profile;
    EXPECT_EQ(profile.find("CapturedObjName=\"Shore."), std::string::npos) << profile;
}

} // namespace
