// Widgets built from prototypes: the factory by type name, the group widget's decoration
// and children, and its script class: made once per widget, its file run once, and told
// of updates, mouse presses, commands and texts.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "_fendle/ImageFixtures.h"
#include "core/VfsFixture.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/GuiWidgetWrapper.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/sqwrap_stackcvs.h"
#include "sqwrap/VM.h"
#include "tesk/_ovek/GuiMyButton.h"
#include "tesk/_ovek/GuiMyCheckbox.h"
#include "tesk/_ovek/GuiMyList.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/GuiWidgetFactory.h"
#include "tesk/core/Debug.h"

namespace {

using Ovek::Gui::Proto;
using Ovek::Gui::ProtoRef;
using Ovek::Gui::WidgetWrapper;

// The top-level lines count the runs of the file: loads starts at 1 and grows with each further
// run, while made and seconds start over. The handlers write through :: because a plain <- in a
// method would aim at the instance, which takes no new slots. Their return values tell the widget
// whether the script took the event: onCommand takes only "mine", onSetText only part 7, onNotify
// everything.
constexpr const char* kPanelScript = R"(
loads <- ("loads" in getroottable()) ? loads + 1 : 1;
made <- 0;
seconds <- [];
class Panel {
  widget = null;
  constructor(owner, props) { widget = owner; made += 1; title = props.find("title.text"); }
  title = null;
  function onUpdate(s) { seconds.append(s); }
  function onMouseDown(x, y, button, count) { ::pressed <- [x, y, button, count]; }
  function onCommand(text, sender) { ::heard <- text + " from " + sender.mId; return text == "mine"; }
  function onSetText(text, part) { return part == 7; }
  function onNotify(kind, value, sender) { ::notified <- kind + ":" + value + " from " + sender.mId; return true; }
}
)";

// The class entry names Panel, for which SetUp writes guis/Panel.nut. The Text entry with key
// "title" is what the constructor looks up as "title.text". Child 7 has a type that no factory
// knows.
constexpr const char* kPanelProto = R"(<Widget><Widget type="Group" pos="10 20" size="300 200" idx="4" text="Hello">
  <Path key="class" val="Panel"/>
  <Text key="title" val="Keeper"/>
  <Color key="text" val="1 2 3 255"/>
  <Flags key="back" val="0"/>
  <Widget idx="6" pos="5 5" size="50 20"/>
  <Widget type="Unheard" idx="7"/>
  <Widget type="Checkbox" idx="8" size="10 10"/>
</Widget></Widget>)";

// Stands above the group and records what the group passes on. Both methods return true, so a
// command the script declined still counts as handled.
class ParentWidget : public Fendle::Widget
{
public:
    bool Command(const char* text, Fendle::Widget*) override
    {
        heard = text;
        return true;
    }
    bool Notify(Fendle::Widget*, int, int, void*) override
    {
        ++notified;
        return true;
    }
    std::string heard;
    int notified = 0;
};

// Answers OK at once, so a message box cannot hold up the run. It records nothing, so a box alone
// does not fail a test.
int AnswerBox(const char*, const char*, unsigned) { return tesk::kIdOk; }

class ScriptWidgetTest : public vfstest::VfsTest
{
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        vfstest::WriteFile(Dirs() / "guis/Panel.nut", kPanelScript);
        vfstest::WriteFile(Dirs() / "guis/panel.xml", kPanelProto);
        vfstest::WriteFile(Dirs() / "guis/bare.xml", "<Widget><Widget size=\"-1 -1\"/></Widget>");
        // Width and height differ, so a mix-up of the two would show in the size checks.
        const auto red = imagetest::MagickFiles::Get().Make("red3x2.png", "-size 3x2 xc:red", "PNG32:");
        vfstest::WriteFile(Dirs() / "pics/red.png", vfstest::ReadFile(red));
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        mPreviousHook = tesk::SetMessageBoxHook(&AnswerBox);
        RegisterEngineScriptApi(*Sqwrap::GetScriptVM());
    }
    void TearDown() override
    {
        // The script's root table goes with the machine, so loads and made start afresh in the
        // next test. The widgets local to a test body are already destroyed here, before the
        // machine that their script objects belong to.
        Sqwrap::DeleteScriptVM();
        tesk::SetMessageBoxHook(mPreviousHook);
        VfsTest::TearDown();
    }

    ProtoRef Load(const char* path)
    {
        ProtoRef proto;
        auto stream = tesk::vfs::Open(path, 20);
        // The && keeps the loader from being run on a null stream. Make dereferences the returned
        // reference, so it needs a load that succeeded.
        EXPECT_TRUE(stream && Ovek::Gui::LoadProtoFile(*stream, tesk::vfs::Path(path), proto, nullptr));
        return proto;
    }
    boost::intrusive_ptr<WidgetWrapper> Make(const ProtoRef& proto)
    {
        boost::intrusive_ptr<Fendle::Widget> widget = Proto::CreateWidget(*proto);
        // The returned pointer takes its own reference before the local one is dropped, so the
        // widget survives the return. A widget of another type gives null, as does a failed
        // creation.
        return dynamic_cast<WidgetWrapper*>(widget.get());
    }
    Sqwrap::Object Root(const char* name) { return Sqwrap::GetScriptVM()->GetRootTable().GetMember(name); }
    SQInteger RootInt(const char* name) { return sq_objtointeger(&Root(name).Handle()); }
    // Only strings come back, so callers put "" + before a number: "" + seconds.len() gives "0",
    // while the bare number would give "<not a string>".
    std::string Eval(const std::string& expression)
    {
        std::istringstream stream("return " + expression + ";");
        Sqwrap::Function script = Sqwrap::GetScriptVM()->Compile(stream, "eval.nut");
        if (!script.PushCall())
            return "<no script>";
        Sqwrap::Object value = script.Call(0);
        return sq_isstring(value.Handle()) ? sq_objtostring(&value.Handle()) : "<not a string>";
    }

    tesk::MessageBoxHook mPreviousHook = nullptr;
};

} // namespace

TEST(GuiWidgetFactories, TypeNamesIgnoreLetterCaseAndMoveToTheFront)
{
    ProtoRef proto(new Proto);
    for (const char* type : {"", "Group", "gROUP"}) {
        proto->mType = type;
        EXPECT_TRUE(dynamic_cast<WidgetWrapper*>(Proto::CreateWidget(*proto).get())) << type;
        // The factory that matched is now first in the list and reports its own spelling: "gROUP"
        // gives "Group". The empty type has a factory of its own, whose name is empty.
        EXPECT_STREQ(Ovek::Gui::WidgetFactory::First()->TypeName(), type[0] ? "Group" : "");
    }
    proto->mType = "bUtToN";
    EXPECT_TRUE(dynamic_cast<Ovek::Gui::MyButton*>(Proto::CreateWidget(*proto).get()));
    proto->mType = "List";
    EXPECT_TRUE(dynamic_cast<Ovek::Gui::MyList*>(Proto::CreateWidget(*proto).get()));
    EXPECT_STREQ(Ovek::Gui::WidgetFactory::First()->TypeName(), "List");
    proto->mType = "Checkbox";
    EXPECT_TRUE(dynamic_cast<Ovek::Gui::MyCheckbox*>(Proto::CreateWidget(*proto).get()));
    EXPECT_STREQ(Ovek::Gui::WidgetFactory::First()->TypeName(), "Checkbox");
    // No factory matches, and the result is null rather than some default widget.
    proto->mType = "Sprocket";
    EXPECT_FALSE(Proto::CreateWidget(*proto));
}

TEST_F(ScriptWidgetTest, AGroupWidgetTakesItsPrototypeAndItsScript)
{
    boost::intrusive_ptr<WidgetWrapper> panel = Make(Load("guis/panel.xml"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->mX, 10);
    EXPECT_EQ(panel->mHeight, 200);
    EXPECT_EQ(panel->mId, 4);
    EXPECT_EQ(panel->mText.str(), "Hello");
    EXPECT_EQ(panel->mTextColor, Ovek::Color(1, 2, 3, 255));
    EXPECT_EQ(panel->mBackFlags, 0u);
    // The child without factory is left out.
    ASSERT_NE(panel->FindWidget(6), nullptr);
    EXPECT_EQ(panel->FindWidget(7), nullptr);

    ASSERT_FALSE(panel->mScriptObject.IsNull());
    EXPECT_EQ(RootInt("made"), 1);
    // The constructor got the prototype as the second argument.
    Sqwrap::Object title = panel->mScriptObject.GetMember("title");
    ASSERT_TRUE(sq_isstring(title.Handle()));
    EXPECT_STREQ(sq_objtostring(&title.Handle()), "Keeper");
    // The 100 given here reaches onUpdate as 1, so seconds holds one entry and the text below is
    // "1:1".
    panel->UpdateF(100);
    EXPECT_EQ(Eval("seconds.len() + \":\" + seconds[0]"), "1:1");

    // Four different values, so arguments passed in the wrong order would change the text.
    panel->MouseDown(3, 4, 1, 2);
    EXPECT_EQ(Eval("pressed[0] + \",\" + pressed[1] + \",\" + pressed[2] + \",\" + pressed[3]"), "3,4,1,2");
}

TEST_F(ScriptWidgetTest, TheClassFileRunsOnceForManyWidgets)
{
    ProtoRef proto = Load("guis/panel.xml");
    boost::intrusive_ptr<WidgetWrapper> first = Make(proto);
    boost::intrusive_ptr<WidgetWrapper> second = Make(proto);
    // A second run of the file would raise loads to 2 and also put made back to 0, so made would
    // end at 1 instead of 2.
    EXPECT_EQ(RootInt("loads"), 1);
    EXPECT_EQ(RootInt("made"), 2);
}

TEST_F(ScriptWidgetTest, AHiddenGroupGetsNoUpdates)
{
    boost::intrusive_ptr<WidgetWrapper> panel = Make(Load("guis/panel.xml"));
    panel->mVisible = false;
    panel->UpdateF(100);
    EXPECT_EQ(Eval("\"\" + seconds.len()"), "0");
}

TEST_F(ScriptWidgetTest, CommandsAndTextsAskTheScriptFirst)
{
    boost::intrusive_ptr<ParentWidget> parent(new ParentWidget);
    boost::intrusive_ptr<WidgetWrapper> panel = Make(Load("guis/panel.xml"));
    parent->AddWidget(panel.get());
    Fendle::Widget* child = panel->FindWidget(6);
    // Both commands return true, so only parent->heard tells who took them. The script takes
    // "mine" and the parent hears nothing; it returns false for "theirs", which then goes up to
    // the parent.
    EXPECT_TRUE(panel->Command("mine", child));
    EXPECT_EQ(parent->heard, "");
    EXPECT_EQ(Eval("heard"), "mine from 6");
    EXPECT_TRUE(panel->Command("theirs", child));
    EXPECT_EQ(parent->heard, "theirs");

    // A check box's change ends at its group and its script, never above it.
    Fendle::Widget* box = panel->FindWidget(8);
    ASSERT_NE(box, nullptr);
    box->MouseDown(1, 1, 1, 1);
    EXPECT_EQ(Eval("notified"), "1:true from 8");
    EXPECT_EQ(parent->notified, 0);

    // The script claims part 7, so the call succeeds and the widget's own text stays. It declines
    // -1, which the widget handles by setting its text; part 2 is taken by neither, so the call
    // returns false.
    EXPECT_TRUE(panel->SetText("kept by the script", 7));
    EXPECT_EQ(panel->mText.str(), "Hello");
    EXPECT_TRUE(panel->SetText("Label", -1));
    EXPECT_EQ(panel->mText.str(), "Label");
    EXPECT_FALSE(panel->SetText("other", 2));
    // Undoes AddWidget while both widgets are alive; at the end of the body panel's reference
    // would be dropped before parent's.
    parent->RemoveWidget(panel.get());
}

TEST_F(ScriptWidgetTest, AnImageTextGivesAWidgetWithoutSizeTheImagesSize)
{
    boost::intrusive_ptr<WidgetWrapper> bare = Make(Load("guis/bare.xml"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->mScriptObject.IsNull());
    // The prefix makes the rest of the text an image path. The prototype's size of -1 by -1 is
    // then replaced by the picture's 3 by 2.
    EXPECT_TRUE(bare->SetText("!img:pics/red.png", -3));
    ASSERT_TRUE(bare->mBackImage);
    EXPECT_EQ(bare->mWidth, 3);
    EXPECT_EQ(bare->mHeight, 2);
    // The prefix with no path after it removes the image.
    EXPECT_TRUE(bare->SetText("!img:", -3));
    EXPECT_FALSE(bare->mBackImage);
}

// A script at its memory bound calls a binding that calls back into a script (a child's command
// heard by its group's script, which is handed the sender): the binding runs out of memory while
// it builds the arguments. The script gets the error, the script lock is free for other threads,
// nothing the binding made is left behind, and the widget's script goes on.
TEST_F(ScriptWidgetTest, ABindingThatRunsOutOfMemoryLeavesTheLockFreeAndTheScriptGoesOn)
{
    boost::intrusive_ptr<ParentWidget> parent(new ParentWidget);
    boost::intrusive_ptr<WidgetWrapper> panel = Make(Load("guis/panel.xml"));
    parent->AddWidget(panel.get());
    Sqwrap::VM* vm = Sqwrap::GetScriptVM();
    // Once a first command has grown the stack, the frames and the traps the call takes, the
    // bound is set to what the script holds: the first thing the binding makes does not fit.
    std::istringstream code(R"(
function commandWhenFull(child) {
  try { child.onCommand("first", child); } catch (e) {}
  local caught = null;
  boundToWhatIsHeld();
  try { child.onCommand("full", child); } catch (e) { caught = e; }
  return caught;
}
)");
    ASSERT_TRUE(vm->RunScript(code, "full.nut"));
    HSQUIRRELVM handle = vm->Handle();
    sq_pushroottable(handle);
    sq_pushstring(handle, "boundToWhatIsHeld", -1);
    // The bound is set by a native function called from inside the script, so the memory in use is
    // measured with the script's frames already in place. Only 8 more than that is allowed.
    sq_newclosure(handle, [](HSQUIRRELVM v) -> SQInteger {
        sq_setmemorylimit(v, sq_getmemoryused(v) + 8);
        return 0;
    }, 0);
    // Takes the key and the closure off the stack and stores them in the root table at -3; the
    // table itself is popped next.
    sq_newslot(handle, -3, SQFalse);
    sq_poptop(handle);
    Sqwrap::Function command(vm->FindPath("commandWhenFull"));
    ASSERT_TRUE(command.PushCall());
    // The argument goes on the stack after PushCall and before Call, whose count of 1 covers it.
    Sqwrap::StackCvs<Fendle::Widget*>::Push(handle, panel->FindWidget(6));
    const Sqwrap::Object caught = command.Call(1);
    // The normal bound must be back before the checks, since Eval compiles and builds strings on
    // the same machine.
    vm->SetMemoryBound(Sqwrap::VM::kMemoryBound);
    ASSERT_TRUE(sq_isstring(caught.Handle()));
    EXPECT_STREQ(sq_objtostring(&caught.Handle()), "not enough memory");
    // The script declines "first", so it reached the parent; "full" failed before it got that far.
    EXPECT_EQ(parent->heard, "first");

    bool locked = false;
    // The attempt is made from another thread because this one might still own the mutex, and
    // trying again from the owner would prove nothing. With try_lock a mutex still held gives
    // false instead of a hang, and join makes the result ready to read.
    std::thread other([&locked] {
        locked = Sqwrap::ScriptMutex().try_lock();
        if (locked)
            Sqwrap::ScriptMutex().unlock();
    });
    other.join();
    EXPECT_TRUE(locked);

    panel->UpdateF(50.0f);
    EXPECT_EQ(Eval("\"\" + seconds.len()"), "1");
    // The parent still holds "first"; once that is cleared, an empty text proves that the script
    // took "mine" itself.
    parent->heard.clear();
    EXPECT_TRUE(panel->Command("mine", panel->FindWidget(6)));
    EXPECT_EQ(parent->heard, "");
    EXPECT_EQ(Eval("heard"), "mine from 6");
    parent->RemoveWidget(panel.get());
}
