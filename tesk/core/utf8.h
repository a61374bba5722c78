// UTF-8 decoding and the conversions between UTF-8 and UTF-16.
#pragma once

#include <cstdint>

namespace tesk {

// Decodes one UTF-8 sequence. On entry count is the number of bytes available, on
// return the number consumed. Malformed sequences give the replacement value.
uint32_t Utf8DecodeChar(const unsigned char* bytes, int& count, uint32_t replacement);

// The shape of a well-formed sequence that starts with `lead`, overlong forms, surrogates and
// code points past U+10FFFF excluded: its continuation bytes and the range the first of them
// must lie in (the others lie in 0x80..0xBF).
struct Utf8Lead {
    int continuation = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// False for a byte that starts no sequence (a continuation byte, 0xC0, 0xC1, 0xF5 and up); an
// ASCII byte starts one without continuation.
inline bool Utf8LeadShape(unsigned char lead, Utf8Lead& shape)
{
    shape = Utf8Lead();
    if (lead < 0x80)
        return true;
    if (lead >= 0xC2 && lead <= 0xDF) {
        shape.continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        shape.continuation = 2;
        shape.low = lead == 0xE0 ? 0xA0 : 0x80;
        shape.high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        shape.continuation = 3;
        shape.low = lead == 0xF0 ? 0x90 : 0x80;
        shape.high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    return true;
}

// Writes the UTF-8 bytes of one code point (at most 4, no NUL) and returns their number;
// 0 for a surrogate or a value beyond U+10FFFF, which have no encoding.
int Utf8EncodeChar(uint32_t character, char* out);

// NUL-terminated UTF-16 from UTF-8 (length -1: up to the NUL). Returns the units
// written without the NUL. A too small output raises an assertion and truncates at a
// character boundary.
int Utf8ToWide(const char* text, int length, char16_t* out, int capacity);

// NUL-terminated UTF-8 from UTF-16 (length -1: up to the NUL). Returns the bytes
// written without the NUL. Capacity below 4 * length + 1 raises an assertion; the
// output is then cut at the last character that fits.
int WideToUtf8(const char16_t* text, int length, char* out, int capacity);

} // namespace tesk
