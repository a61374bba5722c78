// Text on a graphics context: plain strings, lines with inline codes, aligned blocks.
#include "tesk/_fendle/Graphics.h"

#include <algorithm>
#include <cstring>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/TextLayout.h"

namespace Fendle {

namespace {

enum TextFlags : int {
    kAlignMask = 3,
    kAlignRight = 2,
    kAlignLeft = 1,
    kTop = 4,
    kBottom = 8,
    kBaseline = 16,
    kMeasureOnly = 4096,
};

// Multiples of half the line width the start moves left: centre 1, left 0, right 2.
int AlignFactor(int flags)
{
    const int align = flags & kAlignMask;
    return align == 0 ? 1 : align == kAlignRight ? 2 : 0;
}

// Block offset factor from the top and bottom bits: neither 1, top 0, bottom 2, both 0.
int BlockFactor(int flags)
{
    if ((flags & kTop) != 0)
        return 0;
    return (flags & kBottom) != 0 ? 2 : 1;
}

int DefaultLineHeight(const Font& font)
{
    return font.mHeight + font.mVertPadding + font.mLineSpacing;
}

// Accepts a newline, a carriage return directly before one, or a typed backslash and n. A carriage
// return alone is no line end. The length tests keep the look-ahead inside the text.
bool IsLineEnd(const char* text, int at, int length)
{
    return text[at] == '\n' || (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n') ||
           (text[at] == '\\' && at + 1 < length && text[at + 1] == 'n');
}

} // namespace

void Graphics::DrawString(const nstd::string& text, int x, int y)
{
    DrawString(text.c_str(), static_cast<int>(text.length()), x, y);
}

void Graphics::DrawString(const char* text, int length, int x, int y)
{
    if (!CanDrawText())
        return;
    RenderStateGuard guard(*this);
    uint32_t previous = 0;
    mFont->DrawString(*mRender, text, length, x, y, previous);
}

void Graphics::DrawString(const char* text, int length, float x, float y)
{
    if (!CanDrawText())
        return;
    RenderStateGuard guard(*this);
    uint32_t previous = 0;
    // Pushed after the guard has applied the clip, so the clip is not placed under this shift. The
    // font takes whole coordinates, so the fraction travels in the transform.
    mRender->PushTranslate(x, y);
    mFont->DrawString(*mRender, text, length, 0, 0, previous);
    mRender->PopTransform();
}

int Graphics::GetTabWidth(const Font& font)
{
    return TextLayout::GetTabWidth(font);
}

int Graphics::MeasureTextLine(const Font& font, const char* text, int length, int flags, int& wrap)
{
    return TextLayout::MeasureTextLine(font, text, length, flags, wrap);
}

int Graphics::ParseColorCode(const char* text, int available, uint32_t& color, uint32_t oldColor)
{
    return TextLayout::ParseColorCode(text, available, color, oldColor);
}

int Graphics::LineBaseline(int y, int flags) const
{
    // Bottom is tested before top, unlike in BlockFactor, where top wins. With ascent 10, height
    // 14, padding 2 and y 100, the baseline is 96 for bottom, 112 for top, and 104, midway between
    // them, for centre.
    if ((flags & kBottom) != 0)
        return y + mFont->mAscent - mFont->mHeight;
    if ((flags & kTop) != 0)
        return y + mFont->mVertPadding + mFont->mAscent;
    if ((flags & kBaseline) != 0)
        return y;
    return y + (2 * mFont->mAscent - mFont->mHeight + mFont->mVertPadding) / 2;
}

void Graphics::DrawRun(const char* text, int start, int end, int x, int y, int& advance, uint32_t& previous)
{
    // An empty run leaves the pen and the previous character alone. Both carry over between runs,
    // so a colour change inside a word does not restart the spacing.
    if (end > start)
        advance += mFont->DrawString(*mRender, text + start, end - start, x + advance, y, previous);
}

int Graphics::DrawTextLine(const char* text, int length, int x, int y, const Ovek::Color& base, int flags,
                           uint32_t oldColor, int* wrap)
{
    if (mFont == nullptr)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    // Holds the wrap width going into the measurement and the number of bytes the line takes
    // coming out. The caller gets that count before line ends are trimmed, so it can step to the
    // next line.
    int taken = wrap != nullptr ? *wrap : -1;
    const int width = TextLayout::MeasureTextLine(*mFont, text, length, flags, taken);
    if (wrap != nullptr)
        *wrap = taken;
    length = taken;
    // Leaves before the guard, so measuring changes neither the clip nor the renderer's colour.
    if ((flags & kMeasureOnly) != 0)
        return width;
    // For x 100 and width 40 the line starts at 80 when centred, at 100 for left and at 60 for
    // right.
    const int startX = x - width * AlignFactor(flags) / 2;
    const int baseline = LineBaseline(y, flags);
    RenderStateGuard guard(*this);
    const Ovek::Color lineColor = mColor;
    // The guard copied the colour once at its start, so a change has to reach the renderer too.
    // The guard puts back only the renderer's colour; mColor keeps the last one set, which lets a
    // colour carry into the next line of a block.
    auto setColor = [this](const Ovek::Color& color) {
        mColor = color;
        mRender->mColor = color;
    };
    int advance = 0;
    uint32_t previous = 0;
    int runStart = 0;
    // A code needs at least two bytes, so the last byte is never taken as the start of one and a
    // single "^" at the end is drawn as text.
    for (int at = 0; at < length - 1;) {
        if (IsLineEnd(text, at, length)) {
            length = at;
            break;
        }
        if (text[at] != '^') {
            ++at;
            continue;
        }
        const char next = text[at + 1];
        if (next == '^') {
            // The first "^" is drawn with the run, the second is skipped.
            DrawRun(text, runStart, at + 1, startX, baseline, advance, previous);
            setColor(lineColor);
            at += 2;
        } else if (next == '!') {
            if (at + TextLayout::kEndLineCodeLength <= length &&
                std::memcmp(text + at, TextLayout::kEndLineCode, TextLayout::kEndLineCodeLength) == 0) {
                // Cutting the length here lets the final run below draw what came before the code.
                length = at;
                break;
            }
            DrawRun(text, runStart, at, startX, baseline, advance, previous);
            if (at + TextLayout::kTabCodeLength <= length &&
                std::memcmp(text + at, TextLayout::kTabCode, TextLayout::kTabCodeLength) == 0) {
                advance += TextLayout::GetTabWidth(*mFont);
                // The next glyph is spaced as if it followed a blank, not the character before the
                // tab.
                previous = ' ';
                at += TextLayout::kTabCodeLength;
            } else {
                // An unknown "^!" code is skipped whole, by the length of the end-of-line code but
                // never past the end of the line.
                at = std::min(length, at + TextLayout::kEndLineCodeLength);
            }
            setColor(lineColor);
        } else {
            DrawRun(text, runStart, at, startX, baseline, advance, previous);
            uint32_t packed = 0;
            TextLayout::ParseColorCode(text + at + 1, length - at - 1, packed, oldColor);
            // Multiplies the code's colour by base, not by the line's starting colour, so it
            // replaces the string's own tint instead of mixing with it.
            setColor(base * Ovek::Color(packed));
            at = std::min(length, at + TextLayout::kColorCodeLength);
        }
        runStart = at;
    }
    // The loop does not examine the last byte, so a closing newline is removed here: "ab" plus a
    // newline has length 3 and is drawn with 2. Stopping at runStart keeps the trim out of codes
    // already handled.
    while (length > runStart && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    DrawRun(text, runStart, length, startX, baseline, advance, previous);
    return width;
}

int Graphics::DrawColoredString(const char* text, int length, int x, int y, const Ovek::Color& color, int flags)
{
    const Ovek::Color saved = mColor;
    mColor = saved * color;
    const int width = DrawTextLine(text, length, x, y, saved, flags, color.ToPacked(), nullptr);
    // Undoes both the tint and any colour a code left in mColor.
    mColor = saved;
    return width;
}

TRect<int> Graphics::DrawTextBlock(const char* text, int length, int x, int y, const Ovek::Color& color, int flags,
                                   int wrapWidth, const Transform2D& transform, int lineSpacing)
{
    if (mFont == nullptr)
        return TRect<int>(0, 0, 0, 0);
    const Ovek::Color saved = mColor;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    int lines = 0;
    int widest = 0;
    // The first pass only counts lines and finds the widest, because the vertical offset needs the
    // total before anything is drawn. The drawing pass must advance by the same rule.
    for (int at = 0; at < length; ++lines) {
        int taken = wrapWidth;
        widest = std::max(widest, TextLayout::MeasureTextLine(*mFont, text + at, length - at, flags, taken));
        // A line that reports no bytes still moves on by one, so the loop ends.
        at += std::max(taken, 1);
    }
    const int lineHeight = lineSpacing == -1 ? DefaultLineHeight(*mFont) : lineSpacing;
    const int height = lineHeight * lines;
    // Three lines of height 20 start 20 higher when centred and 40 higher for bottom; for top they
    // do not move.
    const int offset = -((height - lineHeight) * BlockFactor(flags) / 2);
    if ((flags & kMeasureOnly) == 0 && lines > 0) {
        // Applied before the transform is pushed. Otherwise the first line's guard would push the
        // clip inside the transform, and it would remain after the transform is popped.
        ApplyClip();
        mRender->PushTransform(transform);
        mColor = saved * color;
        int at = 0;
        for (int line = 0; line < lines && at < length; ++line) {
            int taken = wrapWidth;
            DrawTextLine(text + at, length - at, x, y + offset + line * lineHeight, saved, flags, color.ToPacked(), &taken);
            at += std::max(taken, 1);
        }
        mColor = saved;
        mRender->PopTransform();
    }
    // The position is relative to the y passed in, and the left edge is 0 for every alignment.
    return TRect<int>(0, offset, widest, height);
}

int Graphics::DrawStringAligned(const TRect<int>& rect, const char* text, int lineSpacing, int alignment)
{
    int x = rect.mX;
    // Alignment 0 centres, 1 goes right and other values go left, with x moved to the matching
    // anchor. A rectangle at 10 with width 100 gives 60, 110 or 10. Its height does not limit the
    // text.
    int flags = kTop | kAlignLeft;
    if (alignment == 0) {
        x = rect.mX + rect.mWidth / 2;
        flags = kTop;
    } else if (alignment == 1) {
        x = rect.mX + rect.mWidth;
        flags = kTop | kAlignRight;
    }
    return DrawTextBlock(text, -1, x, rect.mY, Ovek::kOpaqueWhite, flags, rect.mWidth, Transform2D(), lineSpacing)
        .mHeight;
}

} // namespace Fendle
