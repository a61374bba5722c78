// tesk::DraggingCursorFrames: the built-in grabbing hand of the "DRAGGING" cursor slot.
#include "tesk/render/DraggingCursor.h"

#include <cstring>

namespace tesk {

namespace {

// Builds a still pointer from a drawing kept as text: each character of kRows becomes one pixel
// through PixelOf and is placed by the first row and column in a transparent square.
constexpr int kSide = 32;
constexpr int kHotspotX = 15;
// Counted in the whole square, not in the drawing: (15, 10) is character 9 of text row 6.
constexpr int kHotspotY = 10;
// The drawn part: rows 4 to 25, columns 6 to 23; everything else is transparent.
constexpr int kFirstRow = 4;
constexpr int kFirstColumn = 6;
// "." transparent, "#" black, "o" white.
const char* const kRows[] = {
    ".........##.......", "........#oo###....", "......###oo#oo#...", ".....#oo#oo#oo###.",
    ".....#oo#oo#oo#oo#", ".....#oo#oo#oo#oo#", ".....#oo#oo#oo#oo#", ".....#oo#oo#oo#oo#",
    ".##..#oo#oo#oo#oo#", "#oo#.#oo#oo#oo#oo#", "#ooo##ooooooooooo#", ".#ooo#ooooooooooo#",
    ".#ooooooooooooooo#", "..#oooooooooooooo#", "...#ooooooooooooo#", "...#oooooooooooo#.",
    "....#ooooooooooo#.", ".....#oooooooooo#.", "......#oooooooo#..", ".......#ooooooo#..",
    ".......#ooooooo#..", ".......#########..",
};

uint32_t PixelOf(char c)
{
    return c == '#' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0u;
}

} // namespace

CursorFrames DraggingCursorFrames()
{
    CursorFrames::Picture picture;
    picture.width = kSide;
    picture.height = kSide;
    picture.hotspotX = kHotspotX;
    picture.hotspotY = kHotspotY;
    // Zero is transparent, so the margins need no further writing.
    picture.pixels.assign(static_cast<size_t>(kSide) * kSide, 0);
    int row = kFirstRow;
    for (const char* text : kRows) {
        // The position is not checked: 22 texts of 18 characters end at row 25, column 23, and a
        // larger drawing must still fit within kSide.
        for (size_t column = 0; column < std::strlen(text); ++column)
            picture.pixels[static_cast<size_t>(row) * kSide + kFirstColumn + column] = PixelOf(text[column]);
        ++row;
    }
    CursorFrames frames;
    frames.pictures.push_back(std::move(picture));
    return frames;
}

} // namespace tesk
