// Line measuring with word wrap, line ends and inline codes; reading colour codes.
#include "tesk/_fendle/TextLayout.h"

#include <algorithm>
#include <cstring>

#include "tesk/_fendle/Font.h"

namespace Fendle {

namespace {

// Tabs advance by this many space widths.
constexpr int kSpacesPerTab = 4;
// The most hex digits a colour code reads.
constexpr int kColorDigits = 6;

bool HasAt(const char* text, int at, int length, const char* code, int codeLength)
{
    // The length is tested first, so memcmp doesn't read past the text.
    return at + codeLength <= length && std::memcmp(text + at, code, codeLength) == 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes a line end takes at the position, or 0 when there is none.
int LineEndLength(const char* text, int at, int length)
{
    const char c = text[at];
    const bool hasNext = at + 1 < length;
    if (c == '\n')
        return hasNext && text[at + 1] == '\r' ? 2 : 1;
    // A carriage return alone is no line end. A backslash followed by the letter n, as two
    // characters in the text, is one.
    if ((c == '\r' && hasNext && text[at + 1] == '\n') || (c == '\\' && hasNext && text[at + 1] == 'n'))
        return 2;
    return 0;
}

} // namespace

int TextLayout::GetTabWidth(const Font& font)
{
    return kSpacesPerTab * font.CharWidth(' ', 0);
}

int TextLayout::ParseColorCode(const char* text, int available, uint32_t& color, uint32_t oldColor)
{
    static constexpr char kOldColor[] = "oldclr";
    if (available >= 6 && std::memcmp(text, kOldColor, 6) == 0) {
        color = oldColor;
        return 6;
    }
    // Starting from 255 puts the alpha above the digits: "ff0000" gives 0xFFFF0000. With fewer
    // digits the 255 ends up lower, so "f00" gives 0x000FFF00.
    uint32_t word = 255;
    int digits = 0;
    for (; digits < std::min(available, kColorDigits) && HexDigit(text[digits]) >= 0; ++digits)
        word = word * 16 + static_cast<uint32_t>(HexDigit(text[digits]));
    color = word;
    return digits;
}

// Adds up character widths until a line end, the end of the text or the wrap width. The last break
// before a space or tab is remembered along with the width up to it, so wrapping goes back there
// without measuring again.
int TextLayout::MeasureTextLine(const Font& font, const char* text, int length, int flags, int& wrap)
{
    const int wrapWidth = wrap;
    int width = 0;
    uint32_t previous = 0;
    int breakAt = -1;
    int widthAtBreak = 0;
    // Starting as true keeps leading spaces from becoming a break, and in a run of spaces only the
    // first one is recorded.
    bool afterSpace = true;
    int at = 0;
    auto recordBreak = [&] {
        if (!afterSpace) {
            breakAt = at;
            widthAtBreak = width;
        }
    };
    while (at < length) {
        int count = 0;
        uint32_t character = font.DecodeChar(text + at, count);
        // A character that decodes to nothing ends the line; with a count of 0 the loop would
        // otherwise not advance.
        if (character == 0 || count == 0)
            break;
        if (int end = LineEndLength(text, at, length); end > 0) {
            at += end;
            break;
        }
        if (character == '^' && at + 1 < length) {
            const char next = text[at + 1];
            if (next == '^') {
                count = 2;
            } else if (next != '!') {
                // A colour code takes bytes but no width. The clamp keeps a code cut off by the
                // end of the text from moving past length.
                at = std::min(length, at + kColorCodeLength);
                continue;
            } else if (HasAt(text, at, length, kEndLineCode, kEndLineCodeLength)) {
                at += kEndLineCodeLength;
                break;
            } else if (HasAt(text, at, length, kTabCode, kTabCodeLength)) {
                recordBreak();
                width += GetTabWidth(font);
                at += kTabCodeLength;
                previous = ' ';
                afterSpace = true;
                continue;
            } else {
                character = '!';
                count = 1;
            }
        }
        if (character == ' ')
            recordBreak();
        const int w = font.CharWidth(character, previous);
        // With 10 pixels a character and a wrap width of 50, "abcd efg" reaches 50 after the
        // space; "e" would make 60, so the line goes back to 4 bytes and width 40. The space is
        // left for the next line. A first word wider than the limit has no break and runs over it.
        if (wrapWidth >= 0 && width + w > wrapWidth && breakAt > 0) {
            width = widthAtBreak;
            at = breakAt;
            break;
        }
        width += w;
        previous = character;
        afterSpace = character == ' ';
        at = std::min(length, at + count);
    }
    wrap = at;
    return width;
}

} // namespace Fendle
