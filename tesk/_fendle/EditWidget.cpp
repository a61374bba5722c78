// The edit field: keys and characters, caret and selection on character boundaries, clipboard, undo, drawing.
#include "tesk/_fendle/EditWidget.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tesk/_fendle/EditListener.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/utf8.h"

namespace Fendle {
namespace {

// Virtual key codes the field handles.
constexpr int kBackspaceKey = 8;
constexpr int kEnterKey = 13;
constexpr int kShiftKey = 16;
constexpr int kCtrlKey = 17;
constexpr int kEndKey = 35;
constexpr int kHomeKey = 36;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kDeleteKey = 46;
// KeyDown handles the codes outside 'A' (65) to 'Y' (89); letters arrive as characters.
constexpr int kFirstLetterKey = 65;
constexpr int kLastLetterKeyEnd = 90;
// Control characters of Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
constexpr uint32_t kCopyChar = 3;
constexpr uint32_t kPasteChar = 22;
constexpr uint32_t kCutChar = 24;
constexpr uint32_t kUndoChar = 26;
constexpr uint32_t kFirstPrintable = 32;
// Cursor slots: the arrow and the text cursor.
constexpr int kArrowCursor = 0;
// These indexes match kCursorSlotNames in FendleAppBase.cpp, where slot 0 is POINTER and slot 3 is
// TEXT.
constexpr int kTextCursor = 3;
// The text sits 4 pixels inside each side; the caret is 2 pixels wide.
constexpr int kTextInset = 4;
constexpr int kCaretWidth = 2;
constexpr int kBigJump = 10;
// A click counts for the next character once it is this far past the middle of one.
constexpr int kClickBias = 5;
// The longest UTF-8 sequence.
constexpr int kMaxCharBytes = 4;

// UTF-8 bytes of the form 10xxxxxx continue a character. In "é" (C3 A9) the byte A9 masks to 80
// and continues, while C3 masks to C0 and starts the character.
bool IsContinuationByte(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : Widget(id), mEditListener(listener)
{
    // The push order follows ColorIndex: background, outline, text, highlight, highlighted text.
    mColors.push_back(Ovek::Color(255, 255, 255, 255));
    mColors.push_back(Ovek::Color(0, 0, 0, 255));
    mColors.push_back(Ovek::Color(0, 0, 0, 255));
    mColors.push_back(Ovek::Color(0, 0, 0, 255));
    mColors.push_back(Ovek::Color(255, 255, 255, 255));
}

// Steps over one whole character. In "aé" (3 bytes) position 1 goes to 3, and a position at or
// past the end gives the length.
int EditWidget::NextChar(int pos) const
{
    const int length = Length();
    if (pos >= length)
        return length;
    ++pos;
    while (pos < length && IsContinuationByte(mString[pos]))
        ++pos;
    return pos;
}

int EditWidget::PreviousChar(int pos) const
{
    // A first shown byte beyond a shortened text steps back from the text's end.
    pos = std::min(pos, Length());
    if (pos <= 0)
        return 0;
    --pos;
    while (pos > 0 && IsContinuationByte(mString[pos]))
        --pos;
    return pos;
}

// At the text's end there is no byte to look at, so the length itself counts as a boundary and is
// returned unchanged.
int EditWidget::CharStart(int pos) const
{
    pos = std::clamp(pos, 0, Length());
    while (pos > 0 && pos < Length() && IsContinuationByte(mString[pos]))
        --pos;
    return pos;
}

// A field that has no manager reports no key as held, so Shift and Ctrl have no effect there.
bool EditWidget::KeyHeld(int key) const
{
    return mManager != nullptr && mManager->IsKeyDown(key);
}

// A character counts as printable when the font gives it a width above zero. Without a font
// nothing can be typed or pasted.
bool EditWidget::Printable(const char* bytes, int count) const
{
    return mFont != nullptr && mFont->StringWidth(bytes, count, 0) > 0;
}

// Measures the text as shown, so a password field is laid out by its mask characters. Both ends
// are clamped because mLeftPos may still point beyond a text that has become shorter.
int EditWidget::DisplayWidth(int from, int to)
{
    if (mFont == nullptr || to <= from)
        return 0;
    const nstd::string& display = GetDisplayString();
    from = std::clamp(from, 0, int(display.size()));
    to = std::clamp(to, from, int(display.size()));
    return mFont->StringWidth(display.data() + from, to - from, 0);
}

const nstd::string& EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mString;
    // One mask character per byte keeps the caret, selection and scroll indexes valid in both
    // strings. An edit that leaves the byte count as it was needs no rebuild, since the mask would
    // come out the same.
    if (mPasswordDisplay.size() != mString.size()) {
        mPasswordDisplay = nstd::string();
        for (size_t i = 0; i < mString.size(); ++i)
            mPasswordDisplay.PushBack(mPasswordChar);
    }
    return mPasswordDisplay;
}

void EditWidget::SetFont(Font* font)
{
    mFont = font;
}

// Puts the anchor at 0 and the caret at the end; for an empty text both are 0, which HasSelection
// treats as no selection. The length and pixel limits are not applied here but at the next key
// that ProcessKey handles.
void EditWidget::SetText(const nstd::string& text, bool leftPosToZero)
{
    mString = text;
    mCursorPos = Length();
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        FocusCursor(true);
    MarkDirtySelf();
}

// Only ASCII characters count, so a word character is exactly one byte. The word loops in
// MoveLeft, MoveRight and HiliteWord rely on this when they step by single bytes.
bool EditWidget::IsPartOfWord(uint32_t character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '_';
}

int EditWidget::GetCharAt(int x, int /*y*/)
{
    int result = 0;
    for (int i = std::max(mLeftPos, 0); i < Length(); i = NextChar(i)) {
        const int next = NextChar(i);
        const int w1 = DisplayWidth(mLeftPos, i);
        const int w2 = DisplayWidth(mLeftPos, next);
        // x is compared without taking off kTextInset. For a first character 10 pixels wide the
        // limit is (0 + 10) / 2 + 5 = 10: x = 9 puts the caret before it, x = 10 after it.
        if (x < (w1 + w2) / 2 + kClickBias)
            break;  // widths only grow from here
        result = next;
    }
    return result;
}

void EditWidget::FocusCursor(bool bigJump)
{
    const int steps = bigJump ? kBigJump : 1;
    // Scrolls back until the caret is no longer left of the first shown byte. This needs no font,
    // so it also repairs a scroll position that lies past a shortened text.
    while (mCursorPos < mLeftPos) {
        for (int i = 0; i < steps && mLeftPos > 0; ++i)
            mLeftPos = PreviousChar(mLeftPos);
        MarkDirtySelf();
    }
    if (mFont == nullptr || mWidth < kTextInset * 2 + 1)
        return;
    // The text scrolls by steps of characters until the caret is in view, but never past
    // the last character. The scroll positions are listed first and the first one that
    // shows the caret is searched: the shown width only grows along them, and a long text
    // then costs a few width measurements instead of one per character.
    const int lastStart = PreviousChar(Length());
    const int cursorWidth = DisplayWidth(0, mCursorPos);
    const int room = mWidth - kTextInset * 2;
    auto hidesCaret = [&](int left) { return cursorWidth - DisplayWidth(0, left) >= room; };
    // Past this test mLeftPos is less than lastStart, so the list below gets at least one entry
    // and stops.size() - 1 cannot wrap around.
    if (!hidesCaret(mLeftPos) || mLeftPos >= lastStart)
        return;
    // With one-byte characters, mLeftPos 0, lastStart 35 and big jumps, the stops are 10, 20, 30
    // and 35. The search ends on the last stop even if the caret is still hidden there.
    std::vector<int> stops;
    for (int left = mLeftPos; left < lastStart;) {
        for (int i = 0; i < steps && left < lastStart; ++i)
            left = NextChar(left);
        stops.push_back(left);
    }
    size_t low = 0, high = stops.size() - 1;
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (hidesCaret(stops[middle]))
            low = middle + 1;
        else
            high = middle;
    }
    mLeftPos = stops[low];
    MarkDirtySelf();
}

void EditWidget::CopySelection()
{
    // Copies from the display string, so a password field puts its mask characters on the
    // clipboard and not the text.
    const nstd::string& display = GetDisplayString();
    const int length = int(display.size());
    const int start = std::clamp(std::min(mCursorPos, mHilitePos), 0, length);
    const int end = std::clamp(std::max(mCursorPos, mHilitePos), 0, length);
    tesk::SetClipboardText(display.SubString(size_t(start), size_t(end - start)).c_str());
}

void EditWidget::DeleteSelection()
{
    const int start = CharStart(std::min(mCursorPos, mHilitePos));
    const int end = CharStart(std::max(mCursorPos, mHilitePos));
    mString.Erase(size_t(start), size_t(end - start));
    mCursorPos = start;
    mHilitePos = -1;
}

// Replaces the selection, if there is one, but leaves the caret in front of the new bytes. The
// callers move it on by count and set mLastModifyIdx.
void EditWidget::InsertAtCaret(const char* bytes, int count)
{
    if (HasSelection())
        DeleteSelection();
    mCursorPos = CharStart(mCursorPos);
    mString.Insert(size_t(mCursorPos), bytes, size_t(count));
}

// The accepted characters are gathered first, up to the room the length limit leaves, and
// inserted at once: a long clipboard text costs one pass, not one insertion per character.
void EditWidget::Paste()
{
    const nstd::string text = tesk::GetClipboardText();
    const int length = int(text.size());
    if (HasSelection())
        DeleteSelection();
    // The room is measured after the selection is gone, so the replaced bytes count as free. It is
    // negative when the text is already over the limit, and then nothing is accepted.
    const int room = mMaxChars == -1 ? length : std::max(mMaxChars, 0) - Length();
    std::string accepted;
    for (int pos = 0; pos < length;) {
        const char c = text[pos];
        // Only the first line of the clipboard text is taken, as the field has a single line.
        if (c == '\r' || c == '\n' || c == 0)
            break;
        // count goes in as the number of bytes left and is used afterwards as the length of the
        // decoded sequence, which is what moves pos on.
        int count = length - pos;
        const uint32_t character = tesk::Utf8DecodeChar(reinterpret_cast<const uint8_t*>(text.data() + pos), count, 0);
        // A malformed sequence is skipped whole; it never reaches the field's text.
        const bool wellFormed = character != 0 || c == 0;
        if (wellFormed && Printable(text.data() + pos, count) &&
            (mEditListener == nullptr || mEditListener->IsCharAllowed(mId, character))) {
            // The paste ends at the first character that does not fit; shorter ones after it are
            // not tried, so what goes in has no gap caused by the limit.
            if (int(accepted.size()) + count > room)
                break;
            accepted.append(text.data() + pos, size_t(count));
        }
        pos += count;
    }
    if (accepted.empty())
        return;
    InsertAtCaret(accepted.data(), int(accepted.size()));
    mCursorPos += int(accepted.size());
    // Typing straight after a paste continues its run, so one undo takes back both.
    mLastModifyIdx = mCursorPos - 1;
    mHilitePos = -1;
    FocusCursor(false);
}

// Swaps the current state with the saved one, so a second undo brings the undone change back.
// Index -1 matches no caret beyond 0, so an edit there starts a new undo step.
void EditWidget::Undo()
{
    std::swap(mString, mUndoString);
    std::swap(mCursorPos, mUndoCursor);
    std::swap(mHilitePos, mUndoHilite);
    mLastModifyIdx = -1;
}

void EditWidget::Backspace(bool& undoStep)
{
    if (HasSelection()) {
        DeleteSelection();
        undoStep = true;
        return;
    }
    const int caret = CharStart(mCursorPos);
    if (caret == 0)
        return;
    const int start = PreviousChar(caret);
    mString.Erase(size_t(start), size_t(caret - start));
    // A caret just after mLastModifyIdx continues the last run and keeps the older undo state.
    // After typing "abc" from an empty field the index is 2 and the caret 3, so Backspace joins
    // the typing and one undo restores the empty field.
    if (caret != mLastModifyIdx + 1)
        undoStep = true;
    mCursorPos = start;
    // The next Backspace of a run finds the caret just after this index.
    mLastModifyIdx = start - 1;
}

void EditWidget::Delete(bool& undoStep)
{
    if (HasSelection()) {
        DeleteSelection();
        undoStep = true;
        return;
    }
    const int caret = CharStart(mCursorPos);
    if (caret >= Length())
        return;
    mString.Erase(size_t(caret), size_t(NextChar(caret) - caret));
    // Delete leaves the caret where it is, so a run of deletions is recognised by the caret
    // equalling the last index, not by it being one further.
    if (caret != mLastModifyIdx)
        undoStep = true;
    mLastModifyIdx = caret;
}

void EditWidget::MoveLeft(bool ctrl, bool shift)
{
    // Goes back over the characters between words, then over the word itself. In "foo bar baz" a
    // caret at 8 skips the space to 7 and then "bar" to 4.
    if (ctrl) {
        while (mCursorPos > 0 && !WordByteAt(mCursorPos - 1))
            mCursorPos = PreviousChar(mCursorPos);
        while (mCursorPos > 0 && WordByteAt(mCursorPos - 1))
            --mCursorPos;
    } else if (shift || !HasSelection()) {
        mCursorPos = PreviousChar(mCursorPos);
    } else {
        // Without Shift an existing selection collapses to its left end instead of moving the
        // caret by one character.
        mCursorPos = std::min(mCursorPos, mHilitePos);
    }
}

void EditWidget::MoveRight(bool ctrl, bool shift)
{
    if (ctrl) {
        // WordByteAt is false at the text's end, so this loop needs no length test of its own.
        while (WordByteAt(mCursorPos))
            ++mCursorPos;
        while (mCursorPos < Length() && !WordByteAt(mCursorPos))
            mCursorPos = NextChar(mCursorPos);
    }
    if (shift || !HasSelection())
        mCursorPos = NextChar(mCursorPos);
    else
        mCursorPos = std::max(mCursorPos, mHilitePos);
}

// Returns false with text and caret untouched when the character is refused. Keys without a
// meaning here also end up in this method with character 0, which encodes to nothing.
bool EditWidget::TypeCharacter(uint32_t character, bool& undoStep)
{
    char bytes[kMaxCharBytes];
    const int count = character >= kFirstPrintable ? tesk::Utf8EncodeChar(character, bytes) : 0;
    if (count == 0 || !Printable(bytes, count) ||
        (mEditListener != nullptr && !mEditListener->IsCharAllowed(mId, character)))
        return false;
    if (HasSelection()) {
        undoStep = true;
        InsertAtCaret(bytes, count);
    } else {
        InsertAtCaret(bytes, count);
        // mCursorPos still marks the place of insertion here, so it must be compared before it
        // moves past the new bytes.
        if (mCursorPos != mLastModifyIdx + 1)
            undoStep = true;
    }
    mCursorPos += count;
    // The next character of a run of typing finds the caret just after this index.
    mLastModifyIdx = mCursorPos - 1;
    mHilitePos = -1;
    FocusCursor(false);
    return true;
}

void EditWidget::ApplyLimits()
{
    // The limit counts bytes. With a limit of 4, "abcé" has 5 bytes; byte 4 continues the "é", so
    // the cut moves back to 3 and leaves "abc".
    if (mMaxChars != -1 && Length() > mMaxChars) {
        // Cut at the last character boundary that keeps the text within the limit.
        int end = std::max(mMaxChars, 0);
        while (end > 0 && IsContinuationByte(mString[end]))
            --end;
        mString = mString.SubString(0, size_t(end));
    }
    if (mMaxPixels < 1 || mFont == nullptr)
        return;
    // Characters are dropped from the end of the text, even when the edit that made it too wide
    // was in the middle.
    while (!mString.empty() && mFont->StringWidth(mString.data(), Length(), 0) > mMaxPixels)
        mString = mString.SubString(0, size_t(PreviousChar(Length())));
}

// Shared path for KeyChar, which passes key 0, and KeyDown, which passes character 0. It changes
// the text first, then applies the limits, repairs caret and selection, asks the listener about
// the result, and only then stores an undo state.
void EditWidget::ProcessKey(int key, uint32_t character)
{
    // Pressing a modifier alone must not reach the end of this method, where a key without Shift
    // clears the selection.
    if (key == kShiftKey || key == kCtrlKey)
        return;
    const bool shift = KeyHeld(kShiftKey);
    const bool ctrl = KeyHeld(kCtrlKey);
    bool clearSelection = !shift;
    bool undoStep = false;
    // Holding Shift drops the anchor at the caret before the key acts, so a following move
    // stretches a selection from there. If the caret stays put, the anchor is removed again near
    // the end.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;
    // The state before the key serves two purposes: it is put back when the listener refuses the
    // new text, and it becomes the undo state when a new step begins.
    const nstd::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;

    if ((character == kCopyChar || character == kCutChar) && HasSelection()) {
        CopySelection();
        if (character == kCopyChar) {
            clearSelection = false;
        } else {
            DeleteSelection();
            undoStep = true;
        }
    } else if (character == kPasteChar) {
        Paste();
        undoStep = true;
    } else if (character == kUndoChar) {
        // undoStep stays false here, otherwise the state that Undo has just swapped out would be
        // overwritten.
        Undo();
        clearSelection = false;
    } else if (key == kBackspaceKey) {
        if (!mString.empty())
            Backspace(undoStep);
    } else if (key == kEnterKey) {
        // The method goes on using the field after this call, so the listener may change the text
        // but must not destroy the field.
        if (mEditListener != nullptr)
            mEditListener->EditTextEntered(mId, mString);
    } else if (key == kEndKey) {
        mCursorPos = Length();
    } else if (key == kHomeKey) {
        mCursorPos = 0;
    } else if (key == kLeftKey) {
        MoveLeft(ctrl, shift);
    } else if (key == kRightKey) {
        MoveRight(ctrl, shift);
    } else if (key == kDeleteKey) {
        if (!mString.empty())
            Delete(undoStep);
    } else if (!TypeCharacter(character, undoStep)) {
        clearSelection = false;
    }

    ApplyLimits();
    mCursorPos = CharStart(mCursorPos);
    // Shift held over an edit (Backspace, Delete) leaves a selection end from before the
    // change, possibly past the text or inside a character: an edit ends the selection.
    // Undo alone brings its own selection back.
    if (mString != oldString && character != kUndoChar)
        mHilitePos = -1;
    // Each caret move restarts the blink with the caret visible, so it does not vanish while it
    // travels.
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    FocusCursor(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mEditListener != nullptr && !mEditListener->IsTextAllowed(mId, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (undoStep) {
        // The undo state is stored only when a step begins. Later keys of the same run leave it
        // alone, which is why one undo takes back the whole run.
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilite = oldHilite;
    }
    MarkDirtySelf();
}

void EditWidget::HiliteWord()
{
    if (mCursorPos >= Length())
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && WordByteAt(mHilitePos - 1))
        --mHilitePos;
    // Looks one byte ahead, so the loop stops on the word's last character and the step below
    // moves just past it. In "foo bar" a caret at 1 gives anchor 0 and caret 3.
    while (WordByteAt(mCursorPos + 1))
        ++mCursorPos;
    if (mCursorPos < Length())
        mCursorPos = NextChar(mCursorPos);
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // FocusCursor works from mWidth, so it runs after the base class has handled the new size.
    FocusCursor(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirtySelf();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirtySelf();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // The count is raised before the test, so with a delay of 40 the caret flips on the 41st
    // update.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirtySelf();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

void EditWidget::MarkDirtySelf()
{
    // A field with a see-through background needs what lies below it drawn again.
    if (GetColor(COLOR_BKG).a == 255)
        Widget::MarkDirtySelf();
    else
        Widget::MarkDirtyFullSelf();
}

void EditWidget::MouseEnter()
{
    if (FendleAppBase* app = FendleAppBase::Instance()) {
        app->SetCursorIndex(kTextCursor);
        app->UpdateCursor();
    }
}

void EditWidget::MouseLeave()
{
    if (FendleAppBase* app = FendleAppBase::Instance()) {
        app->SetCursorIndex(kArrowCursor);
        app->UpdateCursor();
    }
}

void EditWidget::KeyChar(int character)
{
    ProcessKey(0, uint32_t(character));
}

void EditWidget::KeyDown(int key)
{
    // Codes 65 to 89 are left to KeyChar and the listener is not asked about them. 'Z' (90) does
    // pass, but with character 0 TypeCharacter turns it down. The base class receives the key in
    // either case.
    if ((key < kFirstLetterKey || key >= kLastLetterKeyEnd) &&
        (mEditListener == nullptr || mEditListener->IsKeyAllowed(mId, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::MouseDown(int x, int y, int button, int count)
{
    // Clears the old anchor first, so a plain click ends any selection; MouseDrag sets a new
    // anchor at the clicked place when the mouse moves.
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (count > 1) {
        mDoubleClicked = true;
        HiliteWord();
    }
    MarkDirtySelf();
    FocusCursor(false);
}

void EditWidget::MouseDrag(int x, int y, int dx, int dy)
{
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    MarkDirtySelf();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y, int button, int count)
{
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    // The word is selected anew from the release point, because a drag since the press may have
    // moved the caret and with it the selection.
    if (mDoubleClicked) {
        mCursorPos = GetCharAt(x, y);
        mHilitePos = -1;
        mDoubleClicked = false;
        HiliteWord();
    }
    MarkDirtySelf();
}

void EditWidget::DrawDisplayString(Graphics& graphics, const nstd::string& display, int baseline)
{
    const int left = std::clamp(mLeftPos, 0, int(display.size()));
    graphics.DrawString(display.data() + left, int(display.size()) - left, kTextInset, baseline);
}

void EditWidget::Draw(Graphics& g)
{
    if (mFont == nullptr)
        return;
    g.SetFont(mFont.get());
    const nstd::string display = GetDisplayString();
    g.SetColor(GetColor(COLOR_BKG));
    g.FillRect(0, 0, mWidth, mHeight);

    // Centres the line in the field: with height 30, font height 16 and padding 2 the top is (30 -
    // 18) / 2 = 6, and an ascent of 12 puts the baseline at 20.
    const int lineTop = (mHeight - mFont->mHeight - mFont->mVertPadding) / 2;
    const int baseline = lineTop + mFont->mAscent + mFont->mVertPadding;
    {
        // A copy takes the clip rectangle, so the outline drawn through g at the end is not cut to
        // the text area.
        Graphics text(g);
        text.SetClipRect(TRect<int>(kTextInset, 0, mWidth - kTextInset * 2, mHeight));
        text.SetColor(GetColor(COLOR_TEXT));
        DrawDisplayString(text, display, baseline);
    }

    const int leftWidth = DisplayWidth(0, mLeftPos);
    int caret = DisplayWidth(0, mCursorPos) - leftWidth;
    int end = caret + kCaretWidth;
    if (HasSelection())
        end = DisplayWidth(0, std::min(mHilitePos, Length())) - leftWidth;
    // Without a selection this makes caret equal to end, so the mark has no width: 30 to 32
    // becomes 32 to 32. With a selection only its edge at the caret blinks by two pixels.
    if (!mShowingCursor)
        caret += kCaretWidth;
    caret = std::clamp(caret, 0, mWidth - kTextInset * 2);
    end = std::clamp(end, 0, mWidth - kTextInset * 2);
    {
        Graphics mark(g);
        // The anchor may lie on either side of the caret, hence the minimum and the absolute
        // width. The whole text is drawn a second time inside this clip, so letters cut by the
        // selection's edge change colour exactly there.
        mark.SetClipRect(TRect<int>(std::min(caret, end) + kTextInset, lineTop, std::abs(end - caret),
                                    mFont->mHeight + mFont->mVertPadding));
        if (mHasFocus || mDrawSelectionOverride) {
            mark.SetColor(GetColor(COLOR_HILITE));
            mark.FillRect(0, 0, mWidth, mHeight);
            mark.SetColor(GetColor(COLOR_HILITE_TEXT));
        } else {
            // Without focus or override the text is only drawn over itself in its normal colour,
            // so the selection does not show.
            mark.SetColor(GetColor(COLOR_TEXT));
        }
        DrawDisplayString(mark, display, baseline);
    }

    // The outline comes last, so neither the background nor the mark can cover it.
    g.SetColor(GetColor(COLOR_OUTLINE));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Fendle
