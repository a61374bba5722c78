// The pointer file reader: cursor and animated cursor files made here byte by byte, and
// damaged or hostile variants of them, each refused without reading outside the buffer.
#include "render/CursorFileFixtures.h"
#include "tesk/render/CursorFileReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace cursortest;
using tesk::CursorFileReader;
using tesk::CursorFrames;

// The bytes go in as pointer and length. An empty file therefore arrives with size 0 and a pointer
// that may be null, and the reader has to go by the length before it looks at a byte.
bool Read(const Bytes& file, CursorFrames& out)
{
    return CursorFileReader::Read(file.data(), file.size(), "test", out);
}

TEST(CursorFile, ThirtyTwoBitPictureKeepsItsAlphaRowsAndHotSpot)
{
    // Rows top to bottom: red, half-transparent green / blue, white.
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0xFFFFFFFF};
    CursorFrames frames;
    // All four mask bits are set, which in a picture without alpha would make its pixels
    // transparent or inverting. The pixels are still expected back unchanged, 0x8000FF00 included:
    // at 32 bits the picture's own alpha counts and the mask does not.
    ASSERT_TRUE(Read(CursorFile({{2, 2, 1, 0, Bitmap(2, 2, 32, pixels, {1, 1, 1, 1})}}), frames));
    ASSERT_EQ(frames.pictures.size(), 1u);
    // A still cursor yields one picture and no steps, so an empty step list is a normal result and
    // no sign of failure.
    EXPECT_TRUE(frames.steps.empty());
    const CursorFrames::Picture& p = frames.pictures[0];
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.hotspotX, 1);
    EXPECT_EQ(p.hotspotY, 0);
    EXPECT_EQ(p.pixels, pixels);
}

TEST(CursorFile, MonochromeMaskGivesTransparentColouredAndInvertingPixels)
{
    // AND 1 over black: transparent; AND 0: the colour; AND 1 over white (inverts the
    // screen on systems that can): black.
    const std::vector<uint32_t> indices = {0, 1, 0, 1};
    // The mask covers the top row only. Traced with the indices 0, 1, 0, 1: top left is black
    // under mask 1 and becomes 0; top right is white under mask 1 and becomes opaque black; the
    // bottom row has mask 0 and keeps black and white, with alpha FF added.
    const std::vector<int> mask = {1, 1, 0, 0};
    CursorFrames frames;
    ASSERT_TRUE(Read(CursorFile({{2, 2, 0, 0, Bitmap(2, 2, 1, indices, mask, {0x000000, 0xFFFFFF})}}), frames));
    EXPECT_EQ(frames.pictures[0].pixels, (std::vector<uint32_t>{0x00000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF}));
}

TEST(CursorFile, PaletteDepthsReadTheirIndices)
{
    // Four colours are fewer than either depth could address, so a short table must be accepted as
    // long as no index points past it. Table colours carry no alpha; the reader makes them opaque,
    // and the mask alone makes the last pixel 0.
    const std::vector<uint32_t> palette = {0x000000, 0x112233, 0x445566, 0x778899};
    for (int bits : {4, 8}) {
        CursorFrames frames;
        ASSERT_TRUE(Read(CursorFile({{2, 2, 0, 0, Bitmap(2, 2, bits, {3, 2, 1, 0}, {0, 0, 0, 1}, palette)}}), frames))
            << bits;
        EXPECT_EQ(frames.pictures[0].pixels, (std::vector<uint32_t>{0xFF778899, 0xFF445566, 0xFF112233, 0}))
            << bits;
    }
}

TEST(CursorFile, PictureNearestThePointerSizeIsUsed)
{
    // Makes a square picture of one colour. The hot spot serves as a mark: two entries of the same
    // side differ in nothing else, so it tells which of them was picked.
    auto entry = [](int side, int hotspot) {
        const size_t n = static_cast<size_t>(side) * side;
        return Entry{side, side, hotspot, hotspot, Bitmap(side, side, 32, std::vector<uint32_t>(n, 0xFF102030),
                                                          std::vector<int>(n, 0))};
    };
    CursorFrames frames;
    // Two entries are exactly 32 wide. Hot spot 2 means that the first of equals wins, and the
    // entry of 48 before them shows that neither the first nor the largest entry is simply taken.
    ASSERT_TRUE(Read(CursorFile({entry(16, 1), entry(48, 3), entry(32, 2), entry(32, 4)}), frames));
    EXPECT_EQ(frames.pictures[0].width, 32);
    EXPECT_EQ(frames.pictures[0].hotspotX, 2);
}

TEST(CursorFile, IconPointsWithItsCentre)
{
    CursorFrames frames;
    // In an icon's directory entry the two fields that hold a cursor's hot spot mean planes and
    // bits per pixel, here 1 and 32. Read as a hot spot they would give y = 32 in a picture 2
    // high; the centre is 2 / 2 = 1 both ways.
    ASSERT_TRUE(Read(CursorFile({{2, 2, 1, 32, Bitmap(2, 2, 32, std::vector<uint32_t>(4, 0xFF000000), {0, 0, 0, 0})}},
                                1),
                     frames));
    EXPECT_EQ(frames.pictures[0].hotspotX, 1);
    EXPECT_EQ(frames.pictures[0].hotspotY, 1);
}

TEST(CursorFile, AnimatedCursorFollowsItsSequenceAndRates)
{
    CursorFrames frames;
    ASSERT_TRUE(Read(AniFile(TwoFrames()), frames));
    ASSERT_EQ(frames.pictures.size(), 2u);
    EXPECT_EQ(frames.pictures[0].pixels[0], 0xFFFF0000u);
    EXPECT_EQ(frames.pictures[1].pixels[0], 0xFF0000FFu);
    EXPECT_EQ(frames.pictures[1].hotspotY, 1);
    // Steps name pictures by index, so a picture shown twice is stored once: two pictures serve
    // three steps here.
    ASSERT_EQ(frames.steps.size(), 3u);
    const uint32_t pictures[] = {1, 0, 1};
    const uint32_t jiffies[] = {3, 4, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames.steps[i].picture, pictures[i]);
        EXPECT_EQ(frames.steps[i].jiffies, jiffies[i]);
    }

    // Without sequence and rates: the frames in order, each for the header's rate.
    Animation plain = TwoFrames();
    // Leaves the flag for icon frames and drops the one that announces a sequence. With that flag
    // still set, the missing sequence would make the reader refuse the file, as a case further
    // down checks.
    plain.attributes = 1;
    plain.sequence.clear();
    plain.rates.clear();
    // The same object is filled a second time and must then hold two steps, not five: a read
    // replaces what was there before.
    ASSERT_TRUE(Read(AniFile(plain), frames));
    ASSERT_EQ(frames.steps.size(), 2u);
    EXPECT_EQ(frames.steps[1].picture, 1u);
    EXPECT_EQ(frames.steps[1].jiffies, 6u);
}

// Where the data of the anih chunk of AniFile's output lies: after "RIFF", its size and
// "ACON" (12 bytes), the INFO list (list header 8, "INFO" 4, its INAM chunk 14) and the
// anih chunk's own header (8).
constexpr size_t kAnihData = 12 + 8 + 4 + 14 + 8;

TEST(CursorFile, DamagedAndHostileFilesAreRefused)
{
    // Both starting files are intact, so a refusal below comes from the one change made to a copy
    // of them.
    const Bytes cursor = SolidCursor(0xFF00FF00);
    const Bytes ani = AniFile(TwoFrames());
    auto withCursor = [&](std::function<void(Bytes&)> change) {
        Bytes b = cursor;
        change(b);
        return b;
    };
    // Changes the description and builds the file anew, so the chunks fit together and only the
    // changed value is wrong. The lambda below damages finished bytes instead, for faults in the
    // chunk structure itself.
    auto withAni = [&](std::function<void(Animation&)> change) {
        Animation a = TwoFrames();
        change(a);
        return AniFile(a);
    };
    // The offsets patched this way follow from the layout: kAnihData is 46, so the anih chunk has
    // its name at 38 and its size at 42. Offset 4 is the RIFF size, 8 the form, and 16 the size of
    // the INFO list that starts at 12.
    auto withAniBytes = [&](std::function<void(Bytes&)> change) {
        Bytes b = ani;
        change(b);
        return b;
    };
    const std::vector<uint32_t> four(4, 0xFF000000);
    const std::vector<int> clear(4, 0);
    // Several values are picked for the arithmetic they upset. An offset of 0xFFFFFFF0 wraps round
    // in 32 bits once a size is added, and 1 << 30 steps of 4 bytes come to 0 there. The bitmap
    // height counts colour rows and mask rows together, so 3 cannot be halved, and 0xFFFFFFFC is
    // -4. A directory of 200 entries needs 6 + 200 * 16 = 3206 bytes.
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"header cut short", Bytes{0, 0, 2}},
        {"not a cursor type", withCursor([](Bytes& b) { b[2] = 3; })},
        {"no entries", withCursor([](Bytes& b) { b[4] = 0; })},
        {"directory longer than the file", withCursor([](Bytes& b) { b[4] = 200; })},
        {"picture offset past the end", withCursor([](Bytes& b) { Patch32(b, kEntryOffset, 0xFFFFFFF0u); })},
        {"picture size past the end", withCursor([](Bytes& b) { Patch32(b, kEntryBytes, 0x7FFFFFFFu); })},
        {"picture cut short", withCursor([](Bytes& b) { b.erase(b.end() - 3, b.end()); })},
        {"bitmap header too short", withCursor([](Bytes& b) { Patch32(b, kBitmapAt, 12); })},
        {"bitmap header longer than the picture", withCursor([](Bytes& b) { Patch32(b, kBitmapAt, 4000); })},
        {"width 0", withCursor([](Bytes& b) { Patch32(b, kBitmapAt + 4, 0); })},
        {"width beyond 256", withCursor([](Bytes& b) { Patch32(b, kBitmapAt + 4, 100000); })},
        {"negative height", withCursor([](Bytes& b) { Patch32(b, kBitmapAt + 8, 0xFFFFFFFCu); })},
        {"odd height", withCursor([](Bytes& b) { Patch32(b, kBitmapAt + 8, 3); })},
        {"16-bit pixels", CursorFile({{2, 2, 0, 0, Bitmap(2, 2, 16, four, clear)}})},
        {"compressed bitmap", withCursor([](Bytes& b) { Patch32(b, kBitmapAt + 16, 1); })},
        {"two planes", withCursor([](Bytes& b) { b[kBitmapAt + 12] = 2; })},
        {"colour table larger than the depth allows",
         CursorFile({{2, 2, 0, 0, Bitmap(2, 2, 1, {0, 0, 0, 0}, clear, {0, 1, 2})}})},
        {"colour index outside the table",
         CursorFile({{2, 2, 0, 0, Bitmap(2, 2, 4, {0, 5, 0, 0}, clear, {0x000000, 0xFFFFFF})}})},
        {"compressed picture",
         withCursor([](Bytes& b) { std::memcpy(b.data() + kBitmapAt, "\x89PNG\r\n\x1a\n", 8); })},
        {"RIFF of another form", withAniBytes([](Bytes& b) { std::memcpy(b.data() + 8, "WAVE", 4); })},
        {"RIFF longer than the file", withAniBytes([](Bytes& b) { Patch32(b, 4, 0xFFFFFFF0u); })},
        {"chunk longer than the RIFF", withAniBytes([](Bytes& b) { Patch32(b, 16, 0x7FFFFFF0u); })},
        {"no animation header", withAniBytes([](Bytes& b) { std::memcpy(b.data() + kAnihData - 8, "xxxx", 4); })},
        {"animation header cut short", withAniBytes([](Bytes& b) { Patch32(b, kAnihData - 4, 8); })},
        {"raw frames", withAni([](Animation& a) { a.attributes = 2; })},
        {"no frames", withAni([](Animation& a) { a.frames = 0; })},
        {"more frames than icons", withAni([](Animation& a) { a.frames = 3; })},
        {"frame count beyond the bound", withAni([](Animation& a) { a.frames = 0xFFFFFFFFu; })},
        {"step count beyond the bound", withAni([](Animation& a) { a.steps = 1u << 30; })},
        {"sequence names a missing frame", withAni([](Animation& a) { a.sequence = {0, 2, 1}; })},
        {"sequence shorter than the steps", withAni([](Animation& a) { a.sequence = {0}; })},
        {"sequence flag without a sequence", withAni([](Animation& a) { a.sequence.clear(); })},
        {"rates shorter than the steps", withAni([](Animation& a) { a.rates = {1}; })},
        {"damaged frame", withAni([](Animation& a) { a.icons[1][2] = 7; })},
        {"larger than any cursor", Bytes(16u * 1024 * 1024 + 1, 0)},
    };
    for (const auto& [name, file] : cases) {
        CursorFrames frames;
        // Starts with a picture left over, so that the check for emptiness proves that a refused
        // read clears its output rather than leaving it alone.
        frames.pictures.resize(1);
        EXPECT_FALSE(Read(file, frames)) << name;
        EXPECT_TRUE(frames.pictures.empty() && frames.steps.empty()) << name;
    }
}

} // namespace
