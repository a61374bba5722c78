// Fendle::TextLayout: measuring lines of text with word wrap and reading the inline colour codes.
#pragma once

#include <cstdint>

namespace Fendle {

class Font;

// The font-only half of the graphics context's text operations: what a line takes and how
// wide it is, before anything is drawn.
class TextLayout {
public:

    // 4 times the width of a space after no character.
    static int GetTabWidth(const Font& font);
    // The width of the first line of the text's first length bytes. wrap carries the wrap
    // width in (-1 for none) and the bytes the line takes out.
    static int MeasureTextLine(const Font& font, const char* text, int length, int flags, int& wrap);
    // Reads a colour code from the bytes after its first "^", at most available of them:
    // "oldclr" gives oldColor and 6; else up to six hex digits appended to 255, returning
    // the number of digits.
    static int ParseColorCode(const char* text, int available, uint32_t& color, uint32_t oldColor);

    // The inline codes, whole.
    static constexpr const char* kTabCode = "^!tab^";
    static constexpr int kTabCodeLength = 6;
    static constexpr const char* kEndLineCode = "^!endl^";
    static constexpr int kEndLineCodeLength = 7;
    // Bytes a colour code takes, "^" to "^".
    static constexpr int kColorCodeLength = 8;
};

} // namespace Fendle
