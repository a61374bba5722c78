// A level's script: made from the level file with the level as its argument, it reads and
// drives the level's objects by name (first of a name in load order), gets the update and
// the mouse presses and releases, draws plain images over the level, and a level or object
// that has ended is a script error for a script that kept it.
#include "../GAME/LevelTestSupport.h"
#include "Script/ScriptObj.h"
#include "sqwrap/ScriptNames.h"
#include "sqwrap/TypeHead.h"
#include "sqwrap/WidgetHandles.h"
#include "ReefTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "core/TestDataFiles.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Vfs.h"

#include <set>
#include <sstream>
#include <string>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;

using goldentest::PixelAt;

class ScriptLevelTest : public scripttest::ReefTest {
protected:
    GameObject& Object(size_t index) { return *reef->Objects()[index]; }
};

TEST_F(ScriptLevelTest, TheScriptReadsAndDrivesObjectsByName)
{
    // Shown: the objects' pictures are made.
    Fendle::WidgetManager manager;
    manager.AddWidget(reef.get());
    ASSERT_EQ(reef->Objects().size(), 3u);
    ASSERT_EQ(Object(0).GetLocalName(), "buoy");
    ASSERT_EQ(Object(1).GetLocalName(), "buoy");

    // Positions: the first buoy only; an unknown name answers (-1, -1, -1).
    EXPECT_FLOAT_EQ(script->Float("reef.level.getPos(\"buoy\").x"), Object(0).GetPos().x);
    const Vector3 second = Object(1).GetPos();
    script->Run("reef.level.setPos(\"buoy\", Vec3(40, 50, 6));");
    EXPECT_FLOAT_EQ(Object(0).GetPos().x, 40.0f);
    EXPECT_FLOAT_EQ(script->Float("reef.level.getPos(\"buoy\").y"), 50.0f);
    EXPECT_FLOAT_EQ(Object(1).GetPos().x, second.x) << "the second of the name is left alone";
    EXPECT_FLOAT_EQ(script->Float("reef.level.getPos(\"nothing\").x"), -1.0f);
    EXPECT_FLOAT_EQ(script->Float("reef.level.getPos(\"nothing\").z"), -1.0f);

    // States, by index and by name; a state that hides the buoy.
    EXPECT_EQ(script->String("reef.level.getStateName(\"buoy\")"), "low");
    script->Run("reef.level.setState(\"buoy\", 1);");
    EXPECT_EQ(script->Int("reef.level.getStateNum(\"buoy\")"), 1);
    EXPECT_EQ(script->String("reef.level.getStateName(\"buoy\")"), "high");
    EXPECT_EQ(Object(1).GetStateName(), "drifting");
    EXPECT_TRUE(Object(0).IsVisible());
    script->Run("reef.level.setState(\"buoy\", \"sunk\");");
    EXPECT_EQ(Object(0).StateIndex(), 2);
    EXPECT_FALSE(Object(0).IsVisible());
    EXPECT_EQ(script->Int("reef.level.getStateNum(\"nothing\")"), -1);
    EXPECT_EQ(script->String("reef.level.getStateName(\"nothing\")"), "");

    // The look: angle, colour, alpha of the buoy's picture; defaults without the object or
    // without a picture (the bell).
    script->Run("reef.level.setAngle(\"buoy\", 30); reef.level.setColor(\"buoy\", Color(10, 20, 30, 40));");
    EXPECT_FLOAT_EQ(Object(0).getAngle(), 30.0f);
    EXPECT_EQ(Object(0).getColor(), Ovek::Color(10, 20, 30, 40));
    script->Run("reef.level.setAlpha(\"buoy\", 200);");
    EXPECT_EQ(script->Int("reef.level.getAlpha(\"buoy\")"), 200);
    EXPECT_EQ(script->Int("reef.level.getColor(\"buoy\").g"), 20);
    EXPECT_EQ(script->Int("reef.level.getColor(\"bell\").r"), 255);
    EXPECT_EQ(script->Int("reef.level.getAlpha(\"nothing\")"), 255);
    EXPECT_FLOAT_EQ(script->Float("reef.level.getAngle(\"nothing\")"), 0.0f);
    EXPECT_EQ(script->Int("reef.level.getFrame(\"bell\")"), 0);
    EXPECT_FALSE(script->Bool("reef.level.IsMouseOver(\"buoy\")"));
    script->Run("reef.level.setColor(\"nothing\", Color(1, 2, 3)); reef.level.setFrame(\"nothing\", 3);");
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();

    // Strict arguments: a name must be text, the count must fit.
    EXPECT_FALSE(script->Error("reef.level.getPos(5);").empty());
    EXPECT_FALSE(script->Error("reef.level.setAlpha(\"buoy\");").empty());
    EXPECT_FALSE(script->Error("reef.level.setPos(\"buoy\", 5);").empty());
    EXPECT_NE(script->Error("Script.Level_Board();").find("RTNEVER"), std::string::npos);
    EXPECT_NE(script->Error("Script.ScriptObj();").find("RTNEVER"), std::string::npos);
    manager.RemoveWidget(reef.get());
}

// A script that does not compile has been told by the compiler, with its line and column: the
// level tells no second fault for it. A script that is not there is the level's to tell.
TEST_F(ScriptLevelTest, AScriptThatDoesNotCompileIsNotToldAgainByTheLevel)
{
    const struct {
        const char* level;
        size_t told;
    } cases[] = {{"shoal", 0}, {"sandbar", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        objtest::ErrorWatch watch;
        Level_BoardPtr level = FinishedLevel(location, Desc(c.level));
        EXPECT_TRUE(level->Script().IsNull());
        ASSERT_EQ(objtest::Errors().size(), c.told) << objtest::Errors().front();
        if (c.told) {
            EXPECT_NE(objtest::Errors().front().find("no script class in 'locations/bay/sandbar/Sandbar.nut'"),
                      std::string::npos)
                << objtest::Errors().front();
        }
    }
}

TEST_F(ScriptLevelTest, TheScriptGetsTheUpdateAndTheMouse)
{
    reef->UpdateLevel(0.25f);
    reef->UpdateLevel(0.5f);
    EXPECT_FLOAT_EQ(script->Float("reef.time"), 0.75f);

    reef->MouseEnter();
    location.mouse = TVector2<float>(500, 400);
    reef->UpdateLevel(0.0f);
    reef->SelectionManager().Update();
    EXPECT_TRUE(script->Bool("reef.level.IsMouseOver(\"bell\")"));
    EXPECT_FLOAT_EQ(script->Float("reef.level.getMousePos().x"), 500.0f);
    EXPECT_FLOAT_EQ(script->Float("reef.level.getMousePos().z"), -100.0f);
    EXPECT_EQ(script->String("reef.level.getClickedObject()"), "bell") << "the hovered object's short name";

    reef->MouseDown(500, 400, 0, 1);
    reef->MouseUp(500, 400, 0, 2);
    EXPECT_EQ(script->String("reef.downs"), "500,400,0,1;");
    EXPECT_EQ(script->String("reef.ups"), "500,400,0,2;");
    EXPECT_EQ(Object(0).GetStateName(), "high") << "the release handler set the state";

    location.current = nullptr;
    EXPECT_FLOAT_EQ(script->Float("reef.level.getMousePos().x"), 0.0f) << "no current level";
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
}

TEST_F(ScriptLevelTest, ImagesAreDrawnAtEveryPositionUntilCleared)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    script->Run("reef.level.drawImage(\"locations/bay/reef/star.png\", Vec3(30, 40, 0));"
                "reef.level.drawImage(\"locations/bay/reef/star.png\", Vec3(80.9, 60, 5));"
                "reef.level.drawImage(\"locations/bay/reef/missing.png\", Vec3(5, 5, 0));"
                "reef.level.drawImage(\"../reef/star.png\", Vec3(5, 5, 0));");
    ASSERT_EQ(reef->ScriptImages().Entries().size(), 1u) << "one entry per path; no entry for what does not load";
    EXPECT_EQ(reef->ScriptImages().Entries()[0].positions.size(), 2u);

    auto picture = frame.Draw(200, 100, 0xFF000000u, [&](Fendle::Graphics& g) { reef->Draw(g); });
    const uint32_t star = 0xFF28C85Au;
    EXPECT_EQ(PixelAt(*picture, 30, 40), star);
    EXPECT_EQ(PixelAt(*picture, 26, 36), star) << "centred on the position";
    EXPECT_EQ(PixelAt(*picture, 80, 60), star) << "the second place, truncated";
    EXPECT_EQ(PixelAt(*picture, 55, 50), 0xFF000000u);

    script->Run("reef.level.clearImages(); reef.level.drawImage(\"locations/bay/reef/buoy.png\", Vec3(100, 50, 0));");
    ASSERT_EQ(reef->ScriptImages().Entries().size(), 1u);
    EXPECT_EQ(reef->ScriptImages().Entries()[0].path, "locations/bay/reef/buoy.png");
    picture = frame.Draw(200, 100, 0xFF000000u, [&](Fendle::Graphics& g) { reef->Draw(g); });
    EXPECT_EQ(PixelAt(*picture, 30, 40), 0xFF000000u);
    EXPECT_EQ(PixelAt(*picture, 100, 50), 0xFFC82828u);
    EXPECT_FALSE(script->Error("reef.level.drawImage(5, Vec3(1, 1, 1));").empty()) << "the path must be text";
}

// A name a script hands a native that names nothing (an object of the level, an image) is told
// once per place in the script, with its line and the name; the native does what it does
// without the thing named, and the script goes on.
TEST_F(ScriptLevelTest, ANameThatNamesNothingIsToldOncePerPlaceInTheScript)
{
    objtest::ErrorWatch watch;
    Sqwrap::ForgetScriptNamesTold();
    script->Run("for (local i = 0; i < 3; ++i) reef.level.setAngle(\"bem\", 10);\n"
                "reef.level.setAngle(\"bem\", 20);\n"
                "reef.level.drawImage(\"locations/bay/reef/sprak.png\", Vec3(5, 5, 0));\n"
                "reef.level.setAngle(\"buoy\", 30);\n"
                "reef.level.setState(\"buoy\", \"sunkk\");\n");
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    const std::vector<std::string>& told = objtest::Errors();
    ASSERT_EQ(told.size(), 4u) << (told.empty() ? std::string() : told.back());
    EXPECT_NE(told[0].find("test.nut, line 1: object \"bem\" names nothing among the objects of level reef"),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[1].find("test.nut, line 2: object \"bem\""), std::string::npos) << told[1];
    EXPECT_NE(told[2].find("test.nut, line 3: image file \"locations/bay/reef/sprak.png\" names nothing"),
              std::string::npos)
        << told[2];
    EXPECT_NE(told[3].find("test.nut, line 5: state \"sunkk\" names nothing among the states of the object reef.buoy"),
              std::string::npos)
        << told[3];
    EXPECT_FLOAT_EQ(Object(0).getAngle(), 30.0f) << "the script went on";
}

// Every native that takes a name, as the script tables bind them: given a name that names
// nothing, each tells it once at its own line with the name and goes on; the same lines run
// again tell nothing more. A native bound later that takes a name needs its row here.
TEST_F(ScriptLevelTest, EveryNativeGivenANameThatNamesNothingTellsItOncePerCallSite)
{
    struct Row {
        const char* call;
        const char* told;
    };
    const Row rows[] = {
        {"reef.level.getStateName(\"bem\");", "object \"bem\" names nothing among the objects of level reef"},
        {"reef.level.getStateNum(\"bem\");", "object \"bem\""},
        {"reef.level.getPos(\"bem\");", "object \"bem\""},
        {"reef.level.setPos(\"bem\", Vec3(1, 1, 1));", "object \"bem\""},
        {"reef.level.getAngle(\"bem\");", "object \"bem\""},
        {"reef.level.setAngle(\"bem\", 1);", "object \"bem\""},
        {"reef.level.getColor(\"bem\");", "object \"bem\""},
        {"reef.level.setColor(\"bem\", Color(1, 2, 3));", "object \"bem\""},
        {"reef.level.getAlpha(\"bem\");", "object \"bem\""},
        {"reef.level.setAlpha(\"bem\", 1);", "object \"bem\""},
        {"reef.level.getFrame(\"bem\");", "object \"bem\""},
        {"reef.level.setFrame(\"bem\", 1);", "object \"bem\""},
        {"reef.level.IsMouseOver(\"bem\");", "object \"bem\""},
        {"reef.level.setState(\"bem\", 1);", "object \"bem\""},
        {"reef.level.setState(\"bem\", \"up\");", "object \"bem\""},
        {"reef.level.setState(\"buoy\", \"sunkk\");", "state \"sunkk\" names nothing among the states of the object reef.buoy"},
        {"reef.level.drawImage(\"locations/bay/reef/sprak.png\", Vec3(5, 5, 0));",
         "image file \"locations/bay/reef/sprak.png\" names nothing"},
        {"bell.setState(\"rungg\");", "state \"rungg\" names nothing among the states of the object"},
        {"box.child(999);", "widget id \"999\" names nothing among the widgets of the container"},
        {"VFS.Reader(\"locations/bay/reef/nothing.xml\");", "file \"locations/bay/reef/nothing.xml\" names nothing"},
        {"VFS.DoSysFileCopy(\"copy.png\", \"locations/bay/reef/nothing.png\");",
         "file \"locations/bay/reef/nothing.png\" names nothing"},
    };
    // The natives bound that take no name.
    const std::set<std::string> nameless = {
        "Script.Level_Board.clearImages", "Script.Level_Board.getClickedObject", "Script.Level_Board.getMousePos",
        "Script.ScriptObj.setPos", "Script.ScriptObj.getPos", "Script.ScriptObj.getStateName",
        "Script.ScriptObj.getStateNum", "Script.ScriptObj.setAngle", "Script.ScriptObj.getAngle",
        "Script.ScriptObj.setScale", "Script.ScriptObj.getScale", "Script.ScriptObj.setColor",
        "Script.ScriptObj.getColor", "Script.ScriptObj.setAlpha", "Script.ScriptObj.getAlpha",
        "Script.ScriptObj.getFrame", "Script.ScriptObj.setFrame", "Script.ScriptObj.IsMouseOver",
        "Gui.WidgetContainer.moveFront", "Gui.WidgetContainer.moveBack", "Gui.WidgetContainer.onCommand",
        "VFS.Reader.leaveSection", "VFS.Reader.resetSection", "VFS.Reader.read", "VFS.GetSysDesktopPath",
        "VFS.AddSlash", "VFS.Normalize", "VFS.GetResourcesRoot",
    };
    // Lookups a script makes to learn whether something is there, answered by the result.
    const std::set<std::string> probes = {"VFS.Reader.enterSection", "VFS.Reader.attrib", "VFS.Reader.tag"};
    std::set<std::string> rowsCover;
    for (const Row& row : rows) {
        std::string call = row.call;
        call = call.substr(0, call.find('('));
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"reef.level.", "Script.Level_Board."},
                                       {"bell.", "Script.ScriptObj."},
                                       {"box.", "Gui.WidgetContainer."}})
            if (call.rfind(from, 0) == 0)
                call = to + call.substr(from.size());
        rowsCover.insert(call == "VFS.Reader" ? "VFS.Reader.constructor" : call);
    }
    // What the tables bind, as a script sees them.
    const std::string bound = script->String(
        "(function() { local names = \"\";"
        " foreach (table in [\"Script.Level_Board\", \"Script.ScriptObj\", \"Gui.WidgetContainer\", \"VFS.Reader\", \"VFS\"]) {"
        "  local parts = split(table, \".\"); local t = getroottable()[parts[0]];"
        "  if (parts.len() > 1) t = t[parts[1]];"
        "  foreach (k, v in t) if (typeof v == \"function\" || typeof v == \"nativeclosure\") names += table + \".\" + k + \"\\n\"; }"
        " return names; })()");
    std::istringstream lines(bound);
    for (std::string native; std::getline(lines, native);) {
        // The weak reference every class has names nothing.
        if (native.ends_with(".weakref") ||
            (native.ends_with(".constructor") && native != "VFS.Reader.constructor"))
            continue;
        EXPECT_TRUE(rowsCover.count(native) != 0 || nameless.count(native) != 0 || probes.count(native) != 0)
            << native << ": a native bound that no row tries nor the lists name";
    }

    // The object and the level as natives hand them to scripts.
    Sqwrap::Object root = Sqwrap::GetScriptVM()->GetRootTable();
    root.Push();
    sq_pushstring(root.GetVM(), "bell", -1);
    ASSERT_TRUE(PushScriptObj(root.GetVM(), &Object(2)));
    sq_newslot(root.GetVM(), -3, SQFalse);
    sq_pushstring(root.GetVM(), "box", -1);
    ASSERT_TRUE(Sqwrap::PushWidgetHandle(root.GetVM(), static_cast<Fendle::WidgetContainer*>(reef.get()),
                                         Sqwrap::TypeHeadOf<Fendle::WidgetContainer>()));
    sq_newslot(root.GetVM(), -3, SQFalse);
    sq_poptop(root.GetVM());

    std::string code;
    for (const Row& row : rows)
        code += std::string(row.call) + "\n";
    objtest::ErrorWatch watch;
    Sqwrap::ForgetScriptNamesTold();
    script->Run(code);
    script->Run(code);
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    const std::vector<std::string>& told = objtest::Errors();
    ASSERT_EQ(told.size(), std::size(rows)) << (told.empty() ? std::string() : told.back());
    for (size_t i = 0; i < told.size(); ++i)
        EXPECT_NE(told[i].find("test.nut, line " + std::to_string(i + 1) + ": " + rows[i].told), std::string::npos)
            << rows[i].call << "\n" << told[i];
}

// A script that keeps adding places without clearing them is stopped at the list's bound with
// a script error; the places kept are drawn, and clearing makes room again.
TEST_F(ScriptLevelTest, PlacesPastTheImageListsBoundAreAScriptErrorUntilCleared)
{
    const std::string error = script->Error(
        "for (local i = 0; i < 5000; ++i) reef.level.drawImage(\"locations/bay/reef/star.png\", Vec3(i, 1, 0));");
    EXPECT_NE(error.find("at most 1024 images"), std::string::npos) << error;
    EXPECT_EQ(reef->ScriptImages().Positions(), ScriptImageList::kMaxPositions);
    ASSERT_EQ(reef->ScriptImages().Entries().size(), 1u);
    EXPECT_EQ(reef->ScriptImages().Entries()[0].positions.size(), ScriptImageList::kMaxPositions);
    script->Run("reef.level.clearImages(); reef.level.drawImage(\"locations/bay/reef/buoy.png\", Vec3(1, 1, 0));");
    EXPECT_EQ(reef->ScriptImages().Positions(), 1u);
}

TEST_F(ScriptLevelTest, ALevelOrObjectThatHasEndedIsAScriptError)
{
    // The object's own class, as native code hands it over.
    Sqwrap::Object root = Sqwrap::GetScriptVM()->GetRootTable();
    root.Push();
    sq_pushstring(root.GetVM(), "bell", -1);
    ASSERT_TRUE(PushScriptObj(root.GetVM(), &Object(2)));
    sq_newslot(root.GetVM(), -3, SQFalse);
    sq_poptop(root.GetVM());
    script->Run("bell.setPos(Vec3(7, 8, 9)); bell.setState(0);");
    EXPECT_FLOAT_EQ(Object(2).GetPos().y, 8.0f);
    EXPECT_FLOAT_EQ(script->Float("bell.getPos().z"), 9.0f);
    EXPECT_EQ(script->Int("bell.getAlpha()"), 255) << "no picture: opaque";
    EXPECT_FALSE(script->Bool("bell.IsMouseOver()"));
    EXPECT_FLOAT_EQ(script->Float("bell.getScale().x"), 1.0f);
    EXPECT_FALSE(script->Error("bell.setState(\"a\", 1);").empty());

    location.current = nullptr;
    reef.reset();
    EXPECT_NE(script->Error("reef.level.getPos(\"buoy\");").find("no longer exists"), std::string::npos);
    EXPECT_NE(script->Error("bell.getPos();").find("no longer exists"), std::string::npos);
    EXPECT_NE(script->Error("reef.level.clearImages();").find("no longer exists"), std::string::npos);
}

} // namespace
