// tesk::ImageCursor: the cels of an image played as the frames of a cursor the renderer draws.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/render/Cursor.h"

#include <cstdint>
#include <vector>

namespace tesk {

class ImageCursor : public Cursor {
public:
    // Delays count sixtieths of a millisecond.
    static constexpr unsigned kTicksPerMs = 60;

    void Show() override;
    // Advances at most one frame per call.
    void Update(unsigned ms) override;
    // Draws the current cel with its hot spot at (x, y).
    void Draw(Render* render, int x, int y) override;
    void Clear();

    boost::intrusive_ptr<Fendle::Image> mImage;
    unsigned mFrameCount = 0;
    unsigned mDefaultDelay = 0;
    int mHotspotX = 0;
    int mHotspotY = 0;
    std::vector<std::pair<uint16_t, uint16_t>> mHotspots;
    std::vector<uint32_t> mDelays;
    std::vector<uint32_t> mCels;
    unsigned mFrame = 0;
    unsigned mTime = 0;
};

} // namespace tesk
