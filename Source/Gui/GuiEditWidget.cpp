// The name entry field: centred text, arrows beside it, caret and selection.
#include "Gui/GuiEditWidget.h"

#include <algorithm>

#include "tesk/_fendle/Graphics.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/misc/AppProps.h"

namespace {

// The text keeps this far from each side; the caret is this wide.
constexpr int kInset = 4;
constexpr int kCaretWidth = 2;

} // namespace

GuiEditWidget::GuiEditWidget(int id, Fendle::EditListener* listener) : Fendle::EditWidget(id, listener) {}

GuiEditWidget::~GuiEditWidget() = default;

void GuiEditWidget::SetArrows(const nstd::string& leftPath, const nstd::string& rightPath)
{
    if (!leftPath.empty())
        mLeftArrow = Fendle::Image::GetImage(leftPath);
    if (!rightPath.empty())
        mRightArrow = Fendle::Image::GetImage(rightPath);
}

void GuiEditWidget::Draw(Fendle::Graphics& g)
{
    // Every position below is measured with the font, so without one not even the background is
    // drawn.
    if (!mFont)
        return;
    const tesk::AppProps* props = tesk::AppProps::Instance();
    // The capitals are written into the stored text itself, so whoever reads mString after a draw
    // gets them too.
    if (props != nullptr && props->GetBool("UserName_OnlyCapitalChar", false))
        ToUpperInPlace(mString);
    const nstd::string& display = GetDisplayString();
    // The clamp keeps the substring's start within the display string, whatever the scroll
    // position is.
    const int left = std::clamp(mLeftPos, 0, int(display.size()));
    const nstd::string shown = display.SubString(size_t(left));
    const int shownWidth = mFont->StringWidth(shown);
    // A field 200 wide with a text 60 wide gives 98 - 30 = 68.
    const int x = (mWidth - kInset) / 2 - shownWidth / 2;
    const int lineTop = (mHeight - mFont->mHeight - mFont->mVertPadding) / 2;
    const int baseline = lineTop + mFont->mAscent + mFont->mVertPadding;
    g.SetFont(mFont.get());

    g.SetColor(GetColor(COLOR_BKG));
    g.FillRect(0, 0, mWidth, mHeight);
    {
        // The clip is set on a copy, so the arrows drawn through g afterwards may stand outside
        // the text area.
        Fendle::Graphics text(g);
        text.SetClipRect(Fendle::TRect<int>(kInset, 0, mWidth - kInset * 2, mHeight));
        text.SetColor(GetColor(COLOR_TEXT));
        text.DrawString(shown, x, baseline);
    }
    if (mLeftArrow)
        g.DrawImage(mLeftArrow.get(), x - mLeftArrow->GetWidth() / 2 - mLeftArrow->GetWidth() / 2,
                    mHeight / 2 - mLeftArrow->GetHeight() / 2);
    if (mRightArrow) {
        // The half width added here is taken off again in the draw call, so the right arrow begins
        // exactly where the measured text ends.
        const int right = x + mFont->StringWidth(display) + mRightArrow->GetWidth() / 2;
        g.DrawImage(mRightArrow.get(), right - mRightArrow->GetWidth() / 2, mHeight / 2 - mRightArrow->GetHeight() / 2);
    }

    // The caret, or the selection from the caret to its anchor, in the field's inner area.
    const int caretInShown = std::max(0, mCursorPos - left);
    // A caret scrolled off to the left counts as position 0, one past the end as the end of the
    // shown text.
    int from = x + mFont->StringWidth(shown.data(), std::min(caretInShown, int(shown.size())), 0);
    int to = from + kCaretWidth;
    bool visible = mShowingCursor;
    if (HasSelection()) {
        // The anchor may lie before the caret, which leaves to smaller than from; the min and abs
        // below turn 90 and 60 into a mark at 60, 30 wide.
        const int anchorInShown = std::clamp(mHilitePos - left, 0, int(shown.size()));
        to = x + mFont->StringWidth(shown.data(), anchorInShown, 0);
        visible = true;
    }
    if (visible) {
        from = std::clamp(from, kInset, mWidth - kInset);
        to = std::clamp(to, kInset, mWidth - kInset);
        Fendle::Graphics mark(g);
        mark.SetClipRect(Fendle::TRect<int>(std::min(from, to), lineTop, std::abs(to - from),
                                            mFont->mHeight + mFont->mVertPadding));
        if (mHasFocus || mDrawSelectionOverride) {
            mark.SetColor(GetColor(COLOR_HILITE));
            // The clip limits both the fill and the second drawing of the text. The text is drawn
            // at the same x and baseline as before, so only the letters under the mark change
            // colour.
            mark.FillRect(0, 0, mWidth, mHeight);
            mark.SetColor(GetColor(COLOR_HILITE_TEXT));
            mark.DrawString(shown, x, baseline);
        }
    }

    g.SetColor(GetColor(COLOR_OUTLINE));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
}
