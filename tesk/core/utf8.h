// UTF-8 decoding and the conversions between UTF-8 and UTF-16.
#pragma once

#include <cstdint>

namespace tesk {

// Decodes one UTF-8 sequence. On entry count is the number of bytes available, on
// return the number consumed. Malformed sequences give the replacement value.
uint32_t Utf8DecodeChar(const unsigned char* bytes, int& count, uint32_t replacement);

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
