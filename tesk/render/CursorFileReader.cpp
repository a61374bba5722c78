// tesk::CursorFileReader: our checked reader of ".cur" and ".ani" pointer files.
#include "tesk/render/CursorFileReader.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "tesk/core/Debug.h"

namespace tesk {

namespace {

// The largest picture an icon directory entry can declare.
constexpr int kMaxSide = 256;
// Bounds on an animation, well above what pointer editors write.
constexpr uint32_t kMaxFrames = 1024;
// Steps may repeat pictures, so their number has its own bound. It also keeps steps * 4u in
// BuildSteps small, at most 16384, far from wrapping.
constexpr uint32_t kMaxSteps = 4096;
// The system's pointer size: of several pictures in one file the nearest is used.
constexpr int kPreferredSide = 32;

constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr size_t kDirectoryHeaderBytes = 6;
constexpr size_t kDirectoryEntryBytes = 16;
constexpr uint32_t kBitmapHeaderBytes = 40;
constexpr uint32_t kNoCompression = 0;
constexpr size_t kPaletteEntryBytes = 4;
constexpr size_t kAniHeaderBytes = 36;
// "anih" attribute bits: the frames are icon or cursor files; a "seq " chunk orders them.
constexpr uint32_t kFramesAreIcons = 1;
constexpr uint32_t kHasSequence = 2;
constexpr uint32_t kOpaque = 0xFF000000u;

// Returns false so that a reader can log its reason and fail in one return statement.
bool Refuse(const char* name, const char* why)
{
    TESK_LOG << "cursor file " << (name ? name : "") << " refused: " << why << '\n';
    return false;
}

// A window on the file; every read fails instead of leaving it.
class Bytes {
public:
    // Holds a pointer and a length, not a copy: the buffer given to CursorFileReader::Read must
    // outlive the windows cut from it.
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    size_t Size() const { return mSize; }
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could. With 10 bytes, offset 8 and count 4 fail because 4 > 2; offset 10 and count 0 pass.
    bool Has(size_t offset, size_t count) const { return offset <= mSize && count <= mSize - offset; }
    // Does no check of its own: the caller must have covered the range with Has.
    const uint8_t* At(size_t offset) const { return mData + offset; }
    // The part [offset, offset + count); the caller has checked it with Has.
    Bytes Part(size_t offset, size_t count) const { return Bytes(mData + offset, count); }

    bool U16(size_t offset, uint16_t& value) const
    {
        if (!Has(offset, 2))
            return false;
        // Low byte first whatever the machine's own order: bytes 34 12 give 0x1234.
        value = static_cast<uint16_t>(mData[offset] | mData[offset + 1] << 8);
        return true;
    }
    bool U32(size_t offset, uint32_t& value) const
    {
        if (!Has(offset, 4))
            return false;
        // Each byte is widened before its shift; a top byte of 0x80 or more would otherwise be
        // shifted into the sign bit of an int.
        value = static_cast<uint32_t>(mData[offset]) | static_cast<uint32_t>(mData[offset + 1]) << 8 |
                static_cast<uint32_t>(mData[offset + 2]) << 16 | static_cast<uint32_t>(mData[offset + 3]) << 24;
        return true;
    }
    // The tag must have at least four characters. Too near the end of the window the answer is
    // false, not an error.
    bool Tag(size_t offset, const char* tag) const { return Has(offset, 4) && std::memcmp(mData + offset, tag, 4) == 0; }

private:
    const uint8_t* mData;
    size_t mSize;
};

// The fields of a bitmap header that a pointer picture uses.
struct BitmapHeader {
    uint32_t headerBytes = 0;
    int32_t width = 0;
    // Counts the rows of the colour bitmap and of the mask together, so it is twice the picture's
    // height.
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

bool ReadBitmapHeader(const Bytes& dib, BitmapHeader& h)
{
    // Read unsigned and converted below, so a top-down bitmap's negative height stays negative and
    // ReadPicture's size test refuses it.
    uint32_t width = 0;
    uint32_t height = 0;
    bool ok = dib.U32(0, h.headerBytes) && dib.U32(4, width) && dib.U32(8, height) && dib.U16(12, h.planes) &&
              dib.U16(14, h.bits) && dib.U32(16, h.compression) && dib.U32(32, h.colorsUsed);
    h.width = static_cast<int32_t>(width);
    h.height = static_cast<int32_t>(height);
    // Longer headers than the 40-byte one are accepted, but the whole declared length must be
    // present, because the colour table is looked for right after it.
    return ok && h.headerBytes >= kBitmapHeaderBytes && dib.Has(0, h.headerBytes);
}

// The colour table's length, or 0 when the header asks for an impossible one.
size_t PaletteLength(const BitmapHeader& h)
{
    const size_t largest = h.bits <= 8 ? size_t{1} << h.bits : 256;
    const size_t length = h.colorsUsed != 0 ? h.colorsUsed : (h.bits <= 8 ? largest : 0);
    // An impossible length comes back as the largest size_t, which ReadPicture refuses with its
    // test against 256. At 4 bits, a colorsUsed of 0 gives 16, 10 gives 10, and 17 is impossible.
    return length <= largest ? length : std::numeric_limits<size_t>::max();
}

bool BitDepthSupported(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The bytes are stored blue, green, red, and a fourth is ignored: 10 20 30 (hex) give 0xFF302010.
// ReadPicture uses it for 24 and 32 bit pixels too, as they have the same order.
uint32_t PaletteColour(const uint8_t* entry)
{
    return kOpaque | static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[0];
}

// One picture of an icon directory entry: a colour bitmap followed by its AND mask, both
// stored bottom row first. Where the colour bitmap carries no alpha, the mask decides:
// AND 1 over black is transparent, AND 0 shows the colour, and AND 1 over a colour (which
// would invert the screen) shows black, since a colour pointer cannot invert.
bool ReadPicture(const Bytes& dib, const char* name, CursorFrames::Picture& out)
{
    if (dib.Tag(0, "\x89PNG"))
        return Refuse(name, "compressed pictures are not read");
    BitmapHeader h;
    if (!ReadBitmapHeader(dib, h))
        return Refuse(name, "damaged picture header");
    // These limits also keep the products below small: a colour row has at most 1024 bytes and a
    // picture 256 rows.
    if (h.width < 1 || h.width > kMaxSide || h.height < 2 || h.height > 2 * kMaxSide || h.height % 2 != 0)
        return Refuse(name, "bad picture size");
    if (h.planes != 1 || !BitDepthSupported(h.bits) || h.compression != kNoCompression)
        return Refuse(name, "unsupported picture format");
    const size_t palette = PaletteLength(h);
    if (palette > 256)
        return Refuse(name, "bad colour table");
    const int width = h.width;
    const int height = h.height / 2;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, so (72 + 31) /
    // 32 * 4 = 12 bytes.
    const size_t colourStride = (static_cast<size_t>(width) * h.bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t paletteAt = h.headerBytes;
    const size_t colourAt = paletteAt + palette * kPaletteEntryBytes;
    const size_t maskAt = colourAt + colourStride * height;
    // This one test covers the At calls below, so it must stay ahead of them. The mask is required
    // even at 32 bits: a 32 x 32 picture with a 40-byte header and no colour table needs 40 + 4096
    // + 128 = 4264 bytes.
    if (!dib.Has(0, maskAt + maskStride * height))
        return Refuse(name, "truncated picture");

    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    bool anyAlpha = false;
    std::vector<uint8_t> mask(out.pixels.size());
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dib.At(colourAt + colourStride * (height - 1 - y));
        const uint8_t* maskRow = dib.At(maskAt + maskStride * (height - 1 - y));
        for (int x = 0; x < width; ++x) {
            uint32_t colour = 0;
            if (h.bits <= 8) {
                const size_t bit = static_cast<size_t>(x) * h.bits;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts
                // at bit 12, so it is byte 1 shifted by 8 - 4 - 4 = 0: the low half.
                const unsigned index = (row[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
                // The table may be shorter than the bit depth allows: with 10 colours at 4 bits,
                // index 12 would read the bitmap's bytes as a colour.
                if (index >= palette)
                    return Refuse(name, "colour index outside the colour table");
                colour = PaletteColour(dib.At(paletteAt + index * kPaletteEntryBytes));
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * (h.bits / 8);
                colour = PaletteColour(p);
                if (h.bits == 32) {
                    colour = (colour & 0x00FFFFFFu) | static_cast<uint32_t>(p[3]) << 24;
                    anyAlpha = anyAlpha || p[3] != 0;
                }
            }
            const size_t at = static_cast<size_t>(y) * width + x;
            out.pixels[at] = colour;
            // For x = 10 this takes bit 5 of byte 1, since the highest bit is the leftmost pixel.
            mask[at] = (maskRow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // A single nonzero alpha byte makes the stored alpha count everywhere and the mask is ignored.
    // A 32 bit picture whose alpha is zero throughout would be invisible, so it goes on to the
    // mask like the lower depths.
    if (anyAlpha)
        return true;
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint32_t rgb = out.pixels[i] & 0x00FFFFFFu;
        out.pixels[i] = mask[i] == 0 ? (kOpaque | rgb) : (rgb == 0 ? 0 : kOpaque);
    }
    return true;
}

// An icon directory: the entry nearest the system's pointer size (the first of equals).
bool ReadIconDirectory(const Bytes& file, const char* name, CursorFrames::Picture& out)
{
    uint16_t reserved = 0;
    uint16_t type = 0;
    uint16_t count = 0;
    if (!file.U16(0, reserved) || !file.U16(2, type) || !file.U16(4, count))
        return Refuse(name, "truncated header");
    if (reserved != 0 || (type != kTypeCursor && type != kTypeIcon) || count == 0)
        return Refuse(name, "not a cursor file");
    // Covers the whole directory at once, so the At calls in the loop and the reads of the chosen
    // entry stay inside the file.
    if (!file.Has(kDirectoryHeaderBytes, count * kDirectoryEntryBytes))
        return Refuse(name, "truncated directory");
    size_t chosen = kDirectoryHeaderBytes;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kDirectoryHeaderBytes + i * kDirectoryEntryBytes;
        // A side is stored in one byte, where 0 stands for 256.
        const int width = *file.At(entry) ? *file.At(entry) : kMaxSide;
        const int height = *file.At(entry + 1) ? *file.At(entry + 1) : kMaxSide;
        // Of 48 x 48 and 24 x 24 the second wins, with a distance of 16 against 32.
        const int distance = std::abs(width - kPreferredSide) + std::abs(height - kPreferredSide);
        if (distance < bestDistance) {
            bestDistance = distance;
            chosen = entry;
        }
    }
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    uint32_t bytes = 0;
    uint32_t offset = 0;
    // In an icon these two fields hold colour planes and bit depth, so the values are used below
    // only when the type is a cursor.
    file.U16(chosen + 4, hotspotX);
    file.U16(chosen + 6, hotspotY);
    file.U32(chosen + 8, bytes);
    file.U32(chosen + 12, offset);
    // The offset counts from the start of this directory. For an animation that is the start of
    // the frame's own data, not of the whole file.
    if (!file.Has(offset, bytes))
        return Refuse(name, "picture outside the file");
    // The size comes from the picture's own header; the directory entry's size serves only to
    // choose.
    if (!ReadPicture(file.Part(offset, bytes), name, out))
        return false;
    // An icon has no hot spot of its own: the pointer's point is its centre.
    out.hotspotX = type == kTypeCursor ? hotspotX : out.width / 2;
    out.hotspotY = type == kTypeCursor ? hotspotY : out.height / 2;
    return true;
}

// The chunks of an animated cursor that the reader uses.
struct AniChunks {
    bool haveHeader = false;
    // The number the header declares. ReadAnimated compares it with the icons actually collected.
    uint32_t frames = 0;
    uint32_t steps = 0;
    uint32_t rate = 0;
    uint32_t attributes = 0;
    // Points into the file's buffer, where nothing promises alignment, so the words are read
    // through WordAt.
    const uint8_t* rates = nullptr;
    size_t rateBytes = 0;
    const uint8_t* sequence = nullptr;
    size_t sequenceBytes = 0;
    std::vector<Bytes> icons;
};

// Walks the chunks of [begin, end); each must lie inside it. Chunks are padded to even sizes.
template <class Visit>
bool WalkChunks(const Bytes& file, size_t begin, size_t end, const char* name, Visit visit)
{
    for (size_t at = begin; at < end;) {
        uint32_t size = 0;
        // The test of at + 8 against end comes before end - at - 8, which would otherwise wrap and
        // let a huge size through.
        if (!file.Has(at, 8) || at + 8 > end || !file.U32(at + 4, size) || size > end - at - 8)
            return Refuse(name, "chunk outside the file");
        // A visitor that returns false has already logged its reason.
        if (!visit(at, size))
            return false;
        // The stored size leaves out the padding byte: a chunk of 5 bytes advances by 8 + 5 + 1 =
        // 14. If the last chunk lacks its padding, at passes end by one and the loop still stops.
        at += 8 + size + (size & 1);
    }
    return true;
}

bool ReadAniHeader(const Bytes& file, size_t at, uint32_t size, const char* name, AniChunks& chunks)
{
    if (size < kAniHeaderBytes)
        return Refuse(name, "short animation header");
    const size_t data = at + 8;
    // The results need no test: WalkChunks has placed the chunk inside the file, and the length
    // test above covers these offsets.
    file.U32(data + 4, chunks.frames);
    file.U32(data + 8, chunks.steps);
    file.U32(data + 28, chunks.rate);
    file.U32(data + 32, chunks.attributes);
    chunks.haveHeader = true;
    return true;
}

bool ReadAniChunks(const Bytes& file, size_t end, const char* name, AniChunks& chunks)
{
    // Starts at 12, past "RIFF", the size and "ACON". The chunks are only collected here and
    // interpreted afterwards, so they may come in any order.
    return WalkChunks(file, 12, end, name, [&](size_t at, uint32_t size) {
        const size_t data = at + 8;
        if (file.Tag(at, "anih"))
            return ReadAniHeader(file, at, size, name, chunks);
        if (file.Tag(at, "rate")) {
            chunks.rates = file.At(data);
            chunks.rateBytes = size;
        } else if (file.Tag(at, "seq ")) {
            chunks.sequence = file.At(data);
            chunks.sequenceBytes = size;
        } else if (file.Tag(at, "LIST") && size >= 4 && file.Tag(data, "fram")) {
            // The list's type takes the first four bytes of its data, so its inner chunks begin
            // after it.
            return WalkChunks(file, data + 4, data + size, name, [&](size_t icon, uint32_t iconSize) {
                if (!file.Tag(icon, "icon"))
                    return true;
                // Tested while collecting, since the header may come later or declare fewer frames
                // than the list holds.
                if (chunks.icons.size() >= kMaxFrames)
                    return Refuse(name, "too many frames");
                chunks.icons.push_back(file.Part(icon + 8, iconSize));
                return true;
            });
        }
        // Unknown chunks are skipped, not refused.
        return true;
    });
}

// The caller must have checked that the table holds index + 1 words: the window is built from the
// index itself, so the read cannot fail.
uint32_t WordAt(const uint8_t* words, size_t index)
{
    Bytes bytes(words, (index + 1) * 4);
    uint32_t value = 0;
    bytes.U32(index * 4, value);
    return value;
}

// The steps: in sequence order when the file has one, else the frames in order; each lasts
// its own rate when the file has rates, else the header's rate.
bool BuildSteps(const AniChunks& chunks, const char* name, CursorFrames& out)
{
    // The attribute bit decides, not the chunk: a "seq " chunk without the bit is ignored. Three
    // frames with the sequence 0 1 2 1 make four steps.
    const bool sequenced = (chunks.attributes & kHasSequence) != 0;
    const uint32_t steps = sequenced ? chunks.steps : chunks.frames;
    if (steps == 0 || steps > kMaxSteps)
        return Refuse(name, "bad step count");
    if (sequenced && (!chunks.sequence || chunks.sequenceBytes < steps * 4u))
        return Refuse(name, "short frame sequence");
    // Rates go by step, not by picture, so a picture shown twice may last differently each time.
    if (chunks.rates && chunks.rateBytes < steps * 4u)
        return Refuse(name, "short rate table");
    for (uint32_t i = 0; i < steps; ++i) {
        CursorFrames::Step step;
        step.picture = sequenced ? WordAt(chunks.sequence, i) : i;
        if (step.picture >= chunks.frames)
            return Refuse(name, "sequence names a missing frame");
        step.jiffies = chunks.rates ? WordAt(chunks.rates, i) : chunks.rate;
        out.steps.push_back(step);
    }
    return true;
}

bool ReadAnimated(const Bytes& file, const char* name, CursorFrames& out)
{
    uint32_t riffBytes = 0;
    if (!file.U32(4, riffBytes) || !file.Tag(8, "ACON"))
        return Refuse(name, "not an animated cursor");
    // The RIFF size counts from offset 8 and so includes the four bytes of "ACON". Bytes after the
    // declared end are ignored.
    if (riffBytes < 4 || !file.Has(8, riffBytes))
        return Refuse(name, "truncated file");
    AniChunks chunks;
    if (!ReadAniChunks(file, 8 + static_cast<size_t>(riffBytes), name, chunks))
        return false;
    if (!chunks.haveHeader)
        return Refuse(name, "no animation header");
    if ((chunks.attributes & kFramesAreIcons) == 0)
        return Refuse(name, "raw frames are not read");
    // Icons beyond the declared number are tolerated and not read; fewer are refused, so the loop
    // below can index them by frame.
    if (chunks.frames == 0 || chunks.frames > kMaxFrames || chunks.icons.size() < chunks.frames)
        return Refuse(name, "missing frames");
    out.pictures.resize(chunks.frames);
    for (uint32_t i = 0; i < chunks.frames; ++i)
        if (!ReadIconDirectory(chunks.icons[i], name, out.pictures[i]))
            return false;
    return BuildSteps(chunks, name, out);
}

} // namespace

bool CursorFileReader::Read(const uint8_t* data, size_t size, const char* name, CursorFrames& out)
{
    // Emptied first, so the early refusals leave nothing from an earlier call.
    out = CursorFrames();
    if (size > kMaxFileBytes)
        return Refuse(name, "too large");
    if (!data)
        return Refuse(name, "no data");
    const Bytes file(data, size);
    bool ok = false;
    // Anything without the RIFF tag is tried as an icon directory, whose own header test refuses
    // other files.
    if (file.Tag(0, "RIFF")) {
        ok = ReadAnimated(file, name, out);
    } else {
        out.pictures.resize(1);
        ok = ReadIconDirectory(file, name, out.pictures[0]);
    }
    // The readers fill out in place, so a failure at a later frame would otherwise leave the
    // earlier pictures behind.
    if (!ok)
        out = CursorFrames();
    return ok;
}

} // namespace tesk
