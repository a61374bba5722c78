// tesk::CursorFrames: the pictures of a pointer the system draws and the steps that animate them.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

struct CursorFrames {
    // One picture: 0xAARRGGBB pixels, rows top to bottom, and its hot spot.
    struct Picture {
        int width = 0;
        int height = 0;
        int hotspotX = 0;
        int hotspotY = 0;
        std::vector<uint32_t> pixels;
    };
    // One step of an animation: the picture shown and for how long, in sixtieths of a second.
    struct Step {
        uint32_t picture = 0;
        uint32_t jiffies = 0;
    };

    std::vector<Picture> pictures;
    // Empty for a still pointer, which shows its first picture.
    std::vector<Step> steps;
};

} // namespace tesk
