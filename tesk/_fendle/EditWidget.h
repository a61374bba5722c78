// Fendle::EditWidget: the single-line text field with caret, selection, clipboard, one undo step and limits.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Widget.h"

namespace Fendle {

class EditListener;

// Positions are byte indexes into the UTF-8 text. Every edit, caret step, selection end
// and limit lands on a character boundary, so a character is never split.
class EditWidget : public Widget {
public:
    enum ColorIndex : int {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
    };
    // Updates per caret blink phase: 40 fixed steps of 20 ms.
    static constexpr int kDefaultBlinkDelay = 40;

    EditWidget(int id, EditListener* listener);

    using Widget::MouseDown;
    using Widget::MouseUp;
    using Widget::SetText;

    virtual void ProcessKey(int key, uint32_t character);
    // Selects the word around the caret.
    virtual void HiliteWord();
    virtual void SetFont(Font* font);
    // The whole text ends up selected with the caret at its end.
    virtual void SetText(const nstd::string& text, bool leftPosToZero);
    virtual bool IsPartOfWord(uint32_t character);
    // The caret position for a point in the field.
    virtual int GetCharAt(int x, int y);
    // Scrolls so that the caret is shown; a big jump moves 10 characters at a time.
    virtual void FocusCursor(bool bigJump);

    bool WantsFocus() override { return true; }
    void Resize(int x, int y, int width, int height) override;
    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    void MarkDirtySelf() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyChar(int character) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    void MouseUp(int x, int y, int button, int count) override;
    void Draw(Graphics& graphics) override;

    // The text as shown: itself, or one password character per byte.
    const nstd::string& GetDisplayString();
    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

    nstd::string mString;
    nstd::string mPasswordDisplay;
    boost::intrusive_ptr<Font> mFont;
    EditListener* mEditListener = nullptr;
    bool mShowingCursor = false;
    bool mDoubleClicked = false;
    int32_t mCursorPos = 0;
    int32_t mHilitePos = -1;
    int32_t mBlinkAcc = 0;
    int32_t mBlinkDelay = kDefaultBlinkDelay;
    int32_t mLeftPos = 0;
    int32_t mMaxChars = -1;
    int32_t mMaxPixels = -1;
    char mPasswordChar = 0;
    nstd::string mUndoString;
    int32_t mUndoCursor = 0;
    int32_t mUndoHilite = 0;
    int32_t mLastModifyIdx = 0;
    // Draws the selection in its colours also while the field lacks the focus.
    bool mDrawSelectionOverride = false;

private:
    int Length() const { return int(mString.size()); }
    int NextChar(int pos) const;
    int PreviousChar(int pos) const;
    // The character boundary at or before the position, inside the text.
    int CharStart(int pos) const;
    bool WordByteAt(int pos) { return pos >= 0 && pos < Length() && IsPartOfWord(uint8_t(mString[pos])); }
    bool KeyHeld(int key) const;
    bool Printable(const char* bytes, int count) const;
    // Width of the display string's bytes [from, to).
    int DisplayWidth(int from, int to);

    void CopySelection();
    void DeleteSelection();
    void InsertAtCaret(const char* bytes, int count);
    void Paste();
    void Undo();
    void Backspace(bool& undoStep);
    void Delete(bool& undoStep);
    void MoveLeft(bool ctrl, bool shift);
    void MoveRight(bool ctrl, bool shift);
    bool TypeCharacter(uint32_t character, bool& undoStep);
    void ApplyLimits();
    void DrawDisplayString(Graphics& graphics, const nstd::string& display, int baseline);
};

} // namespace Fendle
