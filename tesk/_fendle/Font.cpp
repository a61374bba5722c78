// The font interface's shared text measuring.
#include "tesk/_fendle/Font.h"

#include <cstring>

namespace Fendle {

// The base font treats every byte as one character, and the cast to unsigned char keeps bytes
// above 127 from turning into huge codes.
uint32_t Font::DecodeChar(const char* text, int& byteCount) const
{
    byteCount = 1;
    return static_cast<unsigned char>(*text);
}

int Font::StringWidth(const char* text, int length, uint32_t previous) const
{
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    int width = 0;
    for (int at = 0; at < length;) {
        // The decoder gets a pointer but no length, so it may look past length for a longer
        // sequence.
        int count = 0;
        uint32_t character = DecodeChar(text + at, count);
        if (character == 0)
            break;
        width += CharWidth(character, previous);
        previous = character;
        // A decoder that reports zero bytes still moves on by one, otherwise the loop would never
        // end.
        at += count > 0 ? count : 1;
    }
    return width;
}

int Font::StringWidth(const nstd::string& text) const
{
    return StringWidth(text.c_str(), static_cast<int>(text.length()), 0);
}

int Font::GetCharWidthAt(const char* text, uint32_t previous, int& byteCount, uint32_t& character) const
{
    character = DecodeChar(text, byteCount);
    return CharWidth(character, previous);
}

} // namespace Fendle
