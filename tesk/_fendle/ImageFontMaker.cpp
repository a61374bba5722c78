// Image fonts for the resource manager: loading, copies, metric overrides and release.
#include "tesk/_fendle/ImageFontMaker.h"

#include "tesk/_fendle/ImageFont.h"

namespace Fendle {

namespace {

// Adds the reference the caller will own; without it the font would die with the local smart
// pointer that made it.
Font* Keep(Font* font)
{
    intrusive_ptr_add_ref(font);
    return font;
}

} // namespace

Font* ImageFontMaker::Load(const nstd::string& path, bool utf)
{
    boost::intrusive_ptr<ImageFont> font(new ImageFont(tesk::vfs::Path(path), utf));
    return font->IsLoaded() ? Keep(font.get()) : nullptr;
}

Font* ImageFontMaker::Clone(Font* font)
{
    // The temporary pointer from Clone lives until the whole expression ends, so Keep takes its
    // reference in time.
    return font != nullptr ? Keep(font->Clone().get()) : nullptr;
}

void ImageFontMaker::SetMetrics(Font* font, const int metrics[4])
{
    // The order must match the metrics array. An entry equal to kNoMetric leaves its field as it
    // was.
    int* fields[4] = {&font->mLineSpacing, &font->mCharSpacing, &font->mVertPadding, &font->mVertOffset};
    for (int i = 0; i < 4; ++i) {
        if (metrics[i] != ResourceManager::kNoMetric)
            *fields[i] = metrics[i];
    }
}

void ImageFontMaker::Release(Font* font)
{
    if (font != nullptr)
        intrusive_ptr_release(font);
}

} // namespace Fendle
