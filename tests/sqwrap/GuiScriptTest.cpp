// Widgets and property sets seen from scripts: members written directly, methods and their
// overloads, commands passed up, and a widget destroyed under a script's feet.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "ScriptTestVM.h"
#include "sqwrap/ClassDef.h"
#include "sqwrap/GuiScriptApi.h"
#include "sqwrap/ValueScriptApi.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/GuiProps.h"
#include "tesk/_ovek/GuiRes.h"

using sqwrap_test::ScriptTestVM;

namespace {

struct RecordingWidget : Fendle::Widget
{
    explicit RecordingWidget(int id) : Widget(id) {}
    bool SetText(const nstd::string& text, int part) override
    {
        lastText = text.str();
        lastPart = part;
        return true;
    }
    void Resize(int x, int y, int width, int height) override
    {
        ++fourResizes;
        Widget::Resize(x, y, width, height);
    }
    void ResizeRect(const Fendle::TRect<int>& rect) override
    {
        ++rectResizes;
        Widget::Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    }
    void SetVisible(bool visible) override
    {
        ++visibleCalls;
        Widget::SetVisible(visible);
    }
    bool Command(const char* text, Fendle::Widget* sender) override
    {
        lastCommand = text;
        lastSender = sender;
        return true;
    }
    std::string lastText;
    int lastPart = 0;
    int fourResizes = 0;
    int rectResizes = 0;
    int visibleCalls = 0;
    std::string lastCommand;
    Fendle::Widget* lastSender = nullptr;
};

class GuiScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Sqwrap::Object root = script.vm().GetRootTable();
        Sqwrap::RegisterValueClasses(root);
        Sqwrap::RegisterGuiScriptApi(script.vm().NewTable("Gui"));
        parent->AddWidget(widget.get());
        Expose("w", widget.get());
    }
    void TearDown() override { parent->RemoveWidget(widget.get()); }

    void Expose(const char* name, Fendle::Widget* exposed)
    {
        Sqwrap::StackCvs<Fendle::Widget*>::Push(script.handle(), exposed);
        script.vm().GetRootTable().SetSlot(name);
    }

    ScriptTestVM script;
    boost::intrusive_ptr<RecordingWidget> parent{new RecordingWidget(1)};
    boost::intrusive_ptr<RecordingWidget> widget{new RecordingWidget(5)};
};

} // namespace

TEST_F(GuiScriptTest, SetTextAndResizeReachTheirOverloads)
{
    script.Run("w.setText(\"A\");");
    EXPECT_EQ(widget->lastText, "A");
    EXPECT_EQ(widget->lastPart, -1);
    script.Run("w.setText(\"B\", 2);");
    EXPECT_EQ(widget->lastPart, 2);
    script.Run("w.resize(1, 2, 3, 4);");
    script.Run("w.resize(Rect(5, 6, 7, 8));");
    EXPECT_EQ(widget->fourResizes, 1);
    EXPECT_EQ(widget->rectResizes, 1);
    EXPECT_EQ(script.Int("w.mX + w.mHeight"), 13);
    EXPECT_TRUE(sqwrap_test::Collected::errors.empty());
}

TEST_F(GuiScriptTest, MembersAreWrittenDirectly)
{
    script.Run("w.mVisible = 0; w.mDisabled = true; w.mId = 9; w.mWidth = 40.5;");
    EXPECT_FALSE(widget->mVisible);
    EXPECT_EQ(widget->visibleCalls, 0);
    EXPECT_TRUE(widget->mDisabled);
    EXPECT_EQ(widget->mId, 9);
    EXPECT_EQ(widget->mWidth, 40);
    EXPECT_NE(script.Error("w.mParent = null;").find("readonly"), std::string::npos);
    EXPECT_EQ(script.Int("w.mParent.child(9).mId"), 9);
}

TEST_F(GuiScriptTest, CommandsGoUpToTheParent)
{
    script.Run("w.onCommand(\"turn 4\", w);");
    EXPECT_EQ(parent->lastCommand, "turn 4");
    EXPECT_EQ(parent->lastSender, widget.get());
    script.Run("w.setColor(0, Color(1, 2, 3));");
    ASSERT_FALSE(widget->mColors.empty());
    EXPECT_EQ(widget->mColors[0], Ovek::Color(1, 2, 3, 255));
}

// A widget keeps its own copy of a script's text, outside the script's memory: a text past
// 64 KB is a script error and reaches no widget, whichever overload carries it.
TEST_F(GuiScriptTest, AWidgetTakesNoTextPastItsBound)
{
    script.Run("function Text(n) { local s = \"x\"; while (s.len() < n) s += s; return s.slice(0, n); }");
    script.Run("w.setText(Text(65536), 2);");
    EXPECT_EQ(widget->lastText.size(), 65536u);
    for (const char* use : {"w.setText(Text(65537));", "w.setText(Text(4000000), -3);"})
        EXPECT_NE(script.Error(use).find("at most 65536 bytes"), std::string::npos) << use;
    EXPECT_EQ(widget->lastText.size(), 65536u);
}

// The colour table grows only as far as a widget reads it: an index past it is a script
// error, and the table stays as it was.
TEST_F(GuiScriptTest, AColourIndexPastTheTableIsAScriptError)
{
    script.Run("w.setColor(15, Color(1, 2, 3));");
    ASSERT_EQ(widget->mColors.size(), 16u);
    EXPECT_EQ(widget->mColors[15], Ovek::Color(1, 2, 3, 255));
    for (const char* use : {"w.setColor(16, Color(1, 2, 3));", "w.setColor(200000000, Color(1, 2, 3));",
                            "w.setColor(-1, Color(1, 2, 3));"})
        EXPECT_NE(script.Error(use).find("colour index"), std::string::npos) << use;
    EXPECT_EQ(widget->mColors.size(), 16u);
    EXPECT_NE(script.Error("w.setColor(\"x\", Color(1, 2, 3));").find("takes an integer and a Color"),
              std::string::npos);
    EXPECT_NE(script.Error("Gui.Widget().setColor(0, Color(1, 2, 3));").find("no native object"), std::string::npos);
}

TEST_F(GuiScriptTest, ADestroyedWidgetIsAScriptErrorNotADanglingPointer)
{
    boost::intrusive_ptr<RecordingWidget> doomed(new RecordingWidget(7));
    Expose("doomed", doomed.get());
    script.Run("kept <- doomed;");
    EXPECT_EQ(script.Int("kept.mId"), 7);
    doomed.reset();
    for (const char* use :
         {"kept.move(1, 2);", "kept.mX;", "kept.mX = 3;", "w.moveFront(kept);", "kept.setColor(0, Color());"})
        EXPECT_NE(script.Error(use).find("no longer exists"), std::string::npos) << use;
    // An instance made by a script has no widget behind it: every function that takes it as
    // receiver refuses it, the free functions bound as methods as much as the methods.
    for (const char* use :
         {"Gui.Widget().move(1, 2);", "Gui.Widget().child(1);", "Gui.Widget().moveFront(w);",
          "Gui.Widget().moveBack(w);", "Gui.Widget().onCommand(\"x\", w);", "Gui.Widget().resize(1, 2, 3, 4);",
          "Gui.Widget().resize(Rect(1, 2, 3, 4));", "Gui.Widget().setText(\"A\");",
          "Gui.Widget().setText(\"A\", 1);", "Gui.WidgetContainer().child(1);"})
        EXPECT_NE(script.Error(use).find("no native object"), std::string::npos) << use;
}

TEST_F(GuiScriptTest, PropsFindTextsThroughTheParentChain)
{
    boost::intrusive_ptr<Ovek::Gui::Props> base(new Ovek::Gui::Props);
    base->mProperties["page1.text"] = nstd::string("first");
    base->mProperties["back.flags"] = 1u;
    boost::intrusive_ptr<Ovek::Gui::Props> props(new Ovek::Gui::Props);
    props->mParent = base;
    Sqwrap::StackCvs<Ovek::Gui::Props*>::Push(script.handle(), props.get());
    script.vm().GetRootTable().SetSlot("props");
    EXPECT_EQ(script.String("props.find(\"PAGE1.text\")"), "first");
    for (const char* missing : {"props.find(\"back.flags\")", "props.find(\"nothing\")", "props.find(5)",
                                "Gui.Props().find(\"page1.text\")"})
        EXPECT_TRUE(script.Eval(missing).IsNull()) << missing;
    // The script's reference keeps the set alive.
    props.reset();
    base.reset();
    EXPECT_EQ(script.String("props.find(\"page1.text\")"), "first");
}

// The kind is taken at start-up, before kinds asked for on first use, such as the cursor's.
TEST(GuiKind, GuiWidgetEntriesAreKindTen)
{
    EXPECT_EQ(Ovek::Gui::Res::Kind(), 10);
}
