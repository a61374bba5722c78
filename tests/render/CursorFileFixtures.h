// Pointer files made byte by byte for tests: cursor files with bitmap pictures, and
// animated cursors of such files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cursortest {

using Bytes = std::vector<uint8_t>;

// The low byte goes first and bits above 16 are dropped, so 0x1234 is stored as 34 12.
inline void Put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Exactly four characters are copied, without the closing zero, so the tag must have at least
// four; "seq " needs its trailing space.
inline void Tag(Bytes& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Overwrites four bytes in place, low byte first. The vector does not grow, so at + 3 must lie
// inside it.
inline void Patch32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A picture as a cursor stores it: a bitmap header, an optional colour table, the colour
// rows and the AND mask rows, both bottom row first. `values` are colour-table indices
// for depths up to 8 bits, else 0xAARRGGBB; `andBits` one per pixel.
inline Bytes Bitmap(int w, int h, int bits, const std::vector<uint32_t>& values, const std::vector<int>& andBits,
             const std::vector<uint32_t>& palette = {})
{
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    // The height is doubled because the header counts the colour rows and the mask rows together.
    Put32(out, static_cast<uint32_t>(2 * h));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    for (uint32_t field : {0u, 0u, 0u, 0u, static_cast<uint32_t>(palette.size()), 0u})
        Put32(out, field);
    for (uint32_t c : palette)
        Put32(out, c & 0x00FFFFFF);
    // Rows are padded to a multiple of four bytes. For a width of 2 at 32 bits this gives (64 +
    // 31) / 32 * 4 = 8, and the mask row of 2 bits takes 4.
    const size_t colourStride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        Bytes row(colourStride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = values[static_cast<size_t>(y) * w + x];
            if (bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0. A value too large for the depth would spill into its
                // neighbour.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
            } else {
                // The low byte goes first, so the order is blue, green, red and then alpha; at 24
                // bits the alpha is left out.
                for (int i = 0; i < bits / 8; ++i)
                    row[static_cast<size_t>(x) * (bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (andBits[static_cast<size_t>(y) * w + x])
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The sizes go into the directory as given and are not compared with the header inside the bitmap.
struct Entry {
    int width;
    int height;
    int hotspotX;
    int hotspotY;
    Bytes bitmap;
};

// Offsets inside a one-entry cursor file.
constexpr size_t kEntryBytes = 6 + 8;
// An entry follows the 6-byte file header and takes 16 bytes: 8 for sizes and hotspot, 4 for the
// byte count at 14, 4 for the offset at 18. The bitmap of a single entry therefore starts at 22.
constexpr size_t kEntryOffset = 6 + 12;
constexpr size_t kBitmapAt = 6 + 16;

inline Bytes CursorFile(const std::vector<Entry>& entries, uint16_t type = 2)
{
    Bytes out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, static_cast<uint32_t>(entries.size()));
    // The pictures start after the whole directory: with two entries the first is at 6 + 32 = 38,
    // and each later one follows the bytes of the one before.
    size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        // Only the low byte is kept, so a width of 256 is stored as 0, which is how the format
        // writes it.
        out.push_back(static_cast<uint8_t>(e.width));
        out.push_back(static_cast<uint8_t>(e.height));
        out.push_back(0);
        out.push_back(0);
        Put16(out, static_cast<uint32_t>(e.hotspotX));
        Put16(out, static_cast<uint32_t>(e.hotspotY));
        Put32(out, static_cast<uint32_t>(e.bitmap.size()));
        Put32(out, static_cast<uint32_t>(offset));
        offset += e.bitmap.size();
    }
    for (const Entry& e : entries)
        out.insert(out.end(), e.bitmap.begin(), e.bitmap.end());
    return out;
}

// A 2x2 cursor of one colour; the colour is its only distinguishing mark.
inline Bytes SolidCursor(uint32_t argb, int hotspotX = 0, int hotspotY = 0)
{
    return CursorFile({{2, 2, hotspotX, hotspotY, Bitmap(2, 2, 32, std::vector<uint32_t>(4, argb), {0, 0, 0, 0})}});
}

// The size field holds the unpadded length, but odd data gets one more zero byte so that the next
// chunk starts at an even offset. Five bytes are stored with size 5 and take up 6.
inline void Chunk(Bytes& out, const char* tag, const Bytes& data)
{
    Tag(out, tag);
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1)
        out.push_back(0);
}

inline Bytes Words(const std::vector<uint32_t>& words)
{
    Bytes out;
    for (uint32_t w : words)
        Put32(out, w);
    return out;
}

// The counts are written as they stand and not taken from the icons, so they have to be set to
// match. Empty lists leave out their chunk.
struct Animation {
    std::vector<Bytes> icons;
    uint32_t frames = 0;
    uint32_t steps = 0;
    uint32_t rate = 6;
    uint32_t attributes = 1;
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> rates;
};

inline Bytes AniFile(const Animation& a)
{
    Bytes body;
    Tag(body, "ACON");
    Chunk(body, "LIST", [] {
        Bytes info;
        Tag(info, "INFO");
        Chunk(info, "INAM", Bytes{'l', 'a', 'm', 'p', 0});
        return info;
    }());
    // The header is nine words of four bytes, which is the 36 in its first word.
    Chunk(body, "anih", Words({36, a.frames, a.steps, 0, 0, 0, 0, a.rate, a.attributes}));
    if (!a.rates.empty())
        Chunk(body, "rate", Words(a.rates));
    if (!a.sequence.empty())
        Chunk(body, "seq ", Words(a.sequence));
    Bytes frames;
    Tag(frames, "fram");
    for (const Bytes& icon : a.icons)
        Chunk(frames, "icon", icon);
    Chunk(body, "LIST", frames);
    Bytes out;
    Tag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The sequence shows the second icon, the first and the second again, for 3, 4 and 5 units of
// time. The icons differ in colour and hotspot, so a mix-up of frames shows in either.
inline Animation TwoFrames()
{
    Animation a;
    a.icons = {SolidCursor(0xFFFF0000, 1, 0), SolidCursor(0xFF0000FF, 0, 1)};
    a.frames = 2;
    a.steps = 3;
    a.attributes = 3;
    a.sequence = {1, 0, 1};
    a.rates = {3, 4, 5};
    return a;
}

} // namespace cursortest
