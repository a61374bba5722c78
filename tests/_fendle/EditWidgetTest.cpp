// The edit field driven through the widget manager by keys, characters and clicks: typing, undo,
// selection, clipboard, limits and multi-byte text.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "FixedFont.h"
#include "GoldenPicture.h"
#include "NullPlatform.h"
#include "tesk/_fendle/EditListener.h"
#include "tesk/_fendle/EditWidget.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/utf8.h"

namespace {

constexpr int kBackspace = 8, kEnter = 13, kShift = 16, kCtrl = 17, kEnd = 35, kHome = 36, kLeft = 37,
              kRight = 39, kDelete = 46;
constexpr int kCopy = 3, kPaste = 22, kCut = 24, kUndo = 26;

// A window layer whose clipboard is a string.
class ClipboardPlatform : public widgettest::NullPlatform {
public:
    std::string clipboard;

    void SetClipboardText(const char* text) override { clipboard = text; }
    nstd::string GetClipboardText() override { return nstd::string(clipboard.c_str()); }
};

class Listener : public Fendle::EditListener {
public:
    std::vector<std::string> entered;
    uint32_t refusedChar = 0;
    int refusedKey = -1;
    std::string refusedText = "\x01";

    void EditTextEntered(int, const nstd::string& text) override { entered.push_back(text.c_str()); }
    bool IsKeyAllowed(int, int key) override { return key != refusedKey; }
    bool IsCharAllowed(int, uint32_t c) override { return c != refusedChar; }
    bool IsTextAllowed(int, const nstd::string& text) override { return refusedText != text.c_str(); }
};

class EditWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        edit = new Fendle::EditWidget(7, &listener);
        edit->Resize(100, 50, 200, 20);
        edit->SetFont(new widgettest::FixedFont);
        manager.AddWidget(edit.get());
        manager.SetFocus(edit.get());
    }

    void Type(const std::string& text)
    {
        for (int pos = 0; pos < int(text.size());) {
            int count = int(text.size()) - pos;
            uint32_t c = tesk::Utf8DecodeChar(reinterpret_cast<const unsigned char*>(text.data() + pos), count, 0);
            manager.KeyChar(int(c));
            pos += count;
        }
    }
    void Key(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            manager.KeyDown(key);
            manager.KeyUp(key);
        }
    }
    void WithKey(int modifier, int key, int times = 1)
    {
        manager.KeyDown(modifier);
        Key(key, times);
        manager.KeyUp(modifier);
    }
    void Control(int character)
    {
        manager.KeyDown(kCtrl);
        manager.KeyChar(character);
        manager.KeyUp(kCtrl);
    }
    std::string Text() const { return edit->mString.c_str(); }
    std::string Selected() const
    {
        int a = std::min(edit->mCursorPos, edit->mHilitePos), b = std::max(edit->mCursorPos, edit->mHilitePos);
        return edit->HasSelection() ? Text().substr(size_t(a), size_t(b - a)) : "";
    }

    ClipboardPlatform platform;
    Listener listener;
    Fendle::WidgetManager manager;
    boost::intrusive_ptr<Fendle::EditWidget> edit;
};

TEST_F(EditWidgetTest, RunsOfTypingOrDeletingUndoAsOneStepAndUndoAgainRedoes)
{
    Type("abc");
    EXPECT_EQ(Text(), "abc");
    Control(kUndo);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(edit->mCursorPos, 0);
    Control(kUndo);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(edit->mCursorPos, 3);

    Key(kBackspace, 2);
    EXPECT_EQ(Text(), "a");
    Control(kUndo);
    EXPECT_EQ(Text(), "abc");

    Key(kHome);
    Key(kDelete, 2);
    EXPECT_EQ(Text(), "c");
    Control(kUndo);
    EXPECT_EQ(Text(), "abc");
}

TEST_F(EditWidgetTest, ShiftSelectsCopyKeepsItTypingReplacesIt)
{
    Type("hello");
    WithKey(kShift, kLeft, 2);
    EXPECT_EQ(Selected(), "lo");
    Control(kCopy);
    EXPECT_EQ(platform.clipboard, "lo");
    EXPECT_EQ(Selected(), "lo");
    Type("p");
    EXPECT_EQ(Text(), "help");
    EXPECT_EQ(edit->mCursorPos, 4);
    EXPECT_FALSE(edit->HasSelection());

    // Left without Shift collapses a selection to its start; Home and End jump.
    WithKey(kShift, kLeft, 3);
    Key(kLeft);
    EXPECT_EQ(edit->mCursorPos, 1);
    EXPECT_FALSE(edit->HasSelection());
    Key(kEnd);
    EXPECT_EQ(edit->mCursorPos, 4);
}

TEST_F(EditWidgetTest, CutAndPasteStopAtTheLineEndAndSkipRefusedCharacters)
{
    Type("one two");
    WithKey(kShift, kLeft, 3);
    Control(kCut);
    EXPECT_EQ(platform.clipboard, "two");
    EXPECT_EQ(Text(), "one ");
    Control(kUndo);
    EXPECT_EQ(Text(), "one two");

    edit->SetText("", true);
    platform.clipboard = "ab\ncd";
    Control(kPaste);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(edit->mCursorPos, 2);

    // '#' has no width in the font, 'x' the listener refuses, a lone lead byte is no character.
    listener.refusedChar = 'x';
    platform.clipboard = "1#x\xC3" "2\r3";
    Control(kPaste);
    EXPECT_EQ(Text(), "ab12");
    Control(kUndo);
    EXPECT_EQ(Text(), "ab");

    platform.clipboard.clear();
    Control(kPaste);
    EXPECT_EQ(Text(), "ab");
}

// Multi-byte text: every step, deletion, selection and limit keeps whole characters.
TEST_F(EditWidgetTest, MultiByteCharactersAreNeverSplit)
{
    const std::string e = "\xC3\xA9";       // é, 2 bytes
    const std::string euro = "\xE2\x82\xAC"; // €, 3 bytes
    Type("a" + e + "b" + euro);
    EXPECT_EQ(Text(), "a" + e + "b" + euro);
    EXPECT_EQ(edit->mCursorPos, 7);

    Key(kBackspace);
    EXPECT_EQ(Text(), "a" + e + "b");
    Key(kLeft);
    Key(kLeft);
    EXPECT_EQ(edit->mCursorPos, 1);
    Key(kRight);
    EXPECT_EQ(edit->mCursorPos, 3);
    WithKey(kShift, kLeft);
    Control(kCopy);
    EXPECT_EQ(platform.clipboard, e);
    Key(kLeft);
    Key(kDelete);
    EXPECT_EQ(Text(), "ab");
    Control(kUndo);
    EXPECT_EQ(Text(), "a" + e + "b");

    struct Case
    {
        int maxChars, maxPixels;
        std::string typed, expected;
    };
    const Case cases[] = {
        {3, -1, "a" + e + "b", "a" + e},          // 3 bytes exactly
        {2, -1, "a" + e, "a"},                    // the é would leave half a character
        {4, -1, e + euro, e},                     // 5 bytes cut back to the é
        {-1, 13, "ab" + euro + "c", "ab"},        // two 6-pixel characters fit 13 pixels
        {-1, 18, e + e + euro + "z", e + e + euro},
    };
    for (const Case& c : cases) {
        edit->SetText("", true);
        edit->mMaxChars = c.maxChars;
        edit->mMaxPixels = c.maxPixels;
        Type(c.typed);
        EXPECT_EQ(Text(), c.expected) << c.typed;
        EXPECT_EQ(edit->mCursorPos, int(c.expected.size())) << c.typed;
    }
}

// Shift held over Backspace or Delete leaves no selection behind: its end would lie past
// the text or inside a character, and copying would take half a character.
TEST_F(EditWidgetTest, ShiftWithBackspaceOrDeleteLeavesNoSelection)
{
    const std::string e = "\xC3\xA9";
    for (int key : {kBackspace, kDelete}) {
        edit->SetText(("a" + e + "b" + e).c_str(), true);
        edit->mCursorPos = key == kBackspace ? 6 : 0;
        edit->mHilitePos = -1;
        WithKey(kShift, key);
        EXPECT_EQ(edit->mHilitePos, -1) << key;
        platform.clipboard = "kept";
        Control(kCopy);
        EXPECT_EQ(platform.clipboard, "kept") << key;
    }
}

// Pasting stops at the length limit before inserting anything past it, and a long text is
// inserted in one piece.
TEST_F(EditWidgetTest, PasteKeepsTheLengthLimitAndTakesLongTextsWhole)
{
    edit->mMaxChars = 32;
    Type("ab");
    platform.clipboard = std::string(32000, 'x');
    Control(kPaste);
    EXPECT_EQ(Text(), "ab" + std::string(30, 'x'));
    EXPECT_EQ(edit->mCursorPos, 32);
    // A multi-byte character that would pass the limit is left out whole.
    edit->SetText("", true);
    platform.clipboard = std::string(31, 'y') + "\xC3\xA9z";
    Control(kPaste);
    EXPECT_EQ(Text(), std::string(31, 'y'));

    edit->mMaxChars = -1;
    edit->SetText("", true);
    platform.clipboard = std::string(200000, 'q');
    Control(kPaste);
    EXPECT_EQ(Text().size(), 200000u);
}

TEST_F(EditWidgetTest, PasswordFieldShowsAndCopiesItsCharacter)
{
    edit->mPasswordChar = '*';
    Type("abc");
    EXPECT_EQ(std::string(edit->GetDisplayString().c_str()), "***");
    WithKey(kShift, kLeft, 2);
    Control(kCopy);
    EXPECT_EQ(platform.clipboard, "**");
}

TEST_F(EditWidgetTest, DoubleClickSelectsTheWordUnderTheCaret)
{
    // With 6-pixel characters x 15 puts the caret at 2 (inside "hello"), x 33 at 5 (the space).
    const struct
    {
        int x;
        std::string selected;
    } cases[] = {{15, "hello"}, {33, "hello world"}};
    for (const auto& c : cases) {
        edit->SetText("hello world", true);
        manager.MouseMove(100 + c.x, 55);
        manager.MouseDown(100 + c.x, 55, 2);
        manager.MouseUp(100 + c.x, 55, 2);
        EXPECT_EQ(Selected(), c.selected) << c.x;
    }
    // A single click and a drag select by characters.
    manager.MouseDown(100 + 15, 55, 1);
    manager.MouseMove(100 + 40, 55);
    manager.MouseUp(100 + 40, 55, 1);
    EXPECT_EQ(Selected(), "llo ");
}

TEST_F(EditWidgetTest, ListenerHearsEnterAndCanRefuseKeysCharactersAndTexts)
{
    Type("abc");
    Key(kEnter);
    EXPECT_EQ(listener.entered, std::vector<std::string>{"abc"});
    EXPECT_EQ(Text(), "abc");

    listener.refusedKey = kBackspace;
    Key(kBackspace);
    EXPECT_EQ(Text(), "abc");
    listener.refusedChar = 'd';
    Type("de");
    EXPECT_EQ(Text(), "abce");
    listener.refusedText = "abcef";
    Type("f");
    EXPECT_EQ(Text(), "abce");
    EXPECT_EQ(edit->mCursorPos, 4);
}

TEST_F(EditWidgetTest, CaretBlinksWhileFocusedAndScrollingKeepsItShown)
{
    EXPECT_TRUE(edit->mShowingCursor);
    for (int i = 0; i < Fendle::EditWidget::kDefaultBlinkDelay; ++i)
        manager.UpdateFrame();
    EXPECT_TRUE(edit->mShowingCursor);
    manager.UpdateFrame();
    EXPECT_FALSE(edit->mShowingCursor);
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit->mShowingCursor);

    // 200 pixels wide: 192 show, 32 characters; the caret at the end of 40 scrolls by tens.
    manager.SetFocus(edit.get());
    edit->SetText(std::string(40, 'w').c_str(), false);
    EXPECT_EQ(edit->mLeftPos, 10);
    Key(kHome);
    EXPECT_EQ(edit->mLeftPos, 0);

    // A field narrower than one character still ends its scrolling.
    edit->Resize(100, 50, 12, 20);
    edit->SetText("abc", false);
    EXPECT_EQ(edit->mLeftPos, 2);
}

// The selection is filled in its colour while the field has the focus, or without the focus
// when the draw-selection override is set.
TEST_F(EditWidgetTest, SelectionShowsWithTheFocusOrTheOverride)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    edit->SetColor(Fendle::EditWidget::COLOR_HILITE, Ovek::Color(0, 0, 200, 255));
    edit->SetText("hello world", true);  // all selected: 66 pixels from x 4
    auto selectionPixel = [&] {
        auto picture = frame.Draw(320, 100, 0xFF000000u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
        return goldentest::PixelAt(*picture, 130, 60);
    };
    EXPECT_EQ(selectionPixel(), 0xFF0000C8u);
    manager.SetFocus(nullptr);
    EXPECT_EQ(selectionPixel(), 0xFFFFFFFFu);
    edit->mDrawSelectionOverride = true;
    EXPECT_EQ(selectionPixel(), 0xFF0000C8u);
}

} // namespace
