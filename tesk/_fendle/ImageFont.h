// Fendle::ImageFont: the font drawn from glyphs cut out of images, in up to two layers.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/FontData.h"
#include "tesk/core/Path.h"

namespace Fendle {

class ImageFont : public Font {
public:
    ImageFont(const tesk::vfs::Path& descriptor, bool utf8);

    boost::intrusive_ptr<Font> Clone() const override;
    int CharWidth(uint32_t character, uint32_t previous) const override;
    uint32_t DecodeChar(const char* text, int& byteCount) const override;
    int DrawString(tesk::Render& render, const char* text, int length, int x, int y,
                   uint32_t& previous) const override;

    const FontData& Data() const { return *mData; }
    bool IsLoaded() const { return mData->mLoaded; }

private:
    ImageFont(const ImageFont& other) = default;
    void ComputeMetrics();

    boost::intrusive_ptr<FontData> mData;
};

} // namespace Fendle
