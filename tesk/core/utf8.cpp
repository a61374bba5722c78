// UTF-8 decoding and the UTF-8 / UTF-16 conversions used at the host boundary.
#include "tesk/core/utf8.h"

#include <cstring>

#include "tesk/core/Debug.h"

namespace tesk {

namespace {

constexpr uint32_t kQuestionMark = '?';

// Sequence length and the lead-byte bits kept, by lead byte; 0 marks an invalid lead.
int SequenceLength(unsigned char lead, uint32_t& bits)
{
    if (lead < 0x80) { bits = lead & 0x7F; return 1; }
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) { bits = lead & 0x1F; return 2; }
    if (lead < 0xF0) { bits = lead & 0x0F; return 3; }
    if (lead < 0xF8) { bits = lead & 0x07; return 4; }
    return 0;
}

int Utf16Length(const char16_t* text)
{
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// The last code point Unicode defines.
constexpr uint32_t kLastCodePoint = 0x10FFFF;

int Utf8Length(uint32_t cp)
{
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

void PutUtf8(uint32_t cp, char* out)
{
    int length = Utf8Length(cp);
    static const unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int i = length - 1; i > 0; --i) {
        out[i] = char(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = char(kLeadMarks[length] | cp);
}

// Reads one code point from UTF-16 at text[i] (i < length); advances i.
uint32_t NextUtf16(const char16_t* text, int length, int& i, bool& dropped)
{
    uint32_t unit = text[i++];
    dropped = false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i >= length) {
            dropped = true;  // a high surrogate as the last unit is dropped
            return 0;
        }
        uint32_t low = text[i++];
        // Only a real low surrogate completes the pair; 0xE000 and above are characters.
        if (low >= 0xDC00 && low <= 0xDFFF)
            return 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
        return kQuestionMark;  // the unit after a broken pair is consumed too
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return kQuestionMark;
    return unit;
}

} // namespace

uint32_t Utf8DecodeChar(const unsigned char* bytes, int& count, uint32_t replacement)
{
    int available = count;
    count = 1;
    if (available < 1)
        return replacement;
    uint32_t cp = 0;
    int length = SequenceLength(bytes[0], cp);
    if (length == 0 || available < length)
        return replacement;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            count = i;
            return replacement;
        }
        cp = (cp << 6) | (bytes[i] & 0x3F);
    }
    count = length;
    return cp;
}

int Utf8EncodeChar(uint32_t character, char* out)
{
    if (character > kLastCodePoint || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    PutUtf8(character, out);
    return Utf8Length(character);
}

int Utf8ToWide(const char* text, int length, char16_t* out, int capacity)
{
    if (capacity < 2 || out == nullptr)
        return 0;
    out[0] = 0;
    if (text == nullptr)
        return 0;
    if (length < 0)
        length = int(std::strlen(text));
    // Text from content or the host may be longer than the caller's buffer: it is cut at a
    // character boundary, logged, and the caller sees the shorter count.
    if (capacity < length + 1)
        TESK_LOG << "Text cut to fit a buffer of " << capacity << " UTF-16 units\n";
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    int pos = 0;
    int written = 0;
    while (pos < length && capacity - written >= 2) {
        int count = length - pos;
        uint32_t cp = Utf8DecodeChar(in + pos, count, kQuestionMark);
        pos += count;
        if (cp < 0x10000) {
            out[written++] = char16_t(cp);
            continue;
        }
        out[written++] = char16_t(0xD800 | (((cp - 0x10000) >> 10) & 0x3FF));
        if (capacity - written < 2)
            break;  // only the high surrogate fitted
        out[written++] = char16_t(0xDC00 | (cp & 0x3FF));
    }
    out[written] = 0;
    return written;
}

int WideToUtf8(const char16_t* text, int length, char* out, int capacity)
{
    if (capacity <= 0 || out == nullptr)
        return 0;
    out[0] = 0;
    if (text == nullptr)
        return 0;
    if (length < 0)
        length = Utf16Length(text);
    if (capacity < 4 * int64_t(length) + 1)
        TESK_LOG << "Text may be cut to fit a buffer of " << capacity << " bytes\n";
    int room = capacity - 1;  // one byte for the NUL
    int written = 0;
    int i = 0;
    while (i < length) {
        bool dropped = false;
        uint32_t cp = NextUtf16(text, length, i, dropped);
        if (dropped)
            break;
        int size = Utf8Length(cp);
        if (written + size > room)
            break;
        PutUtf8(cp, out + written);
        written += size;
    }
    out[written] = 0;
    return written;
}

} // namespace tesk
