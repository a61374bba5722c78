// Fendle::ImageFontMaker: makes the image fonts of the resource manager's font entries.
#pragma once

#include "tesk/_fendle/ResourceManager.h"

namespace Fendle {

// Each font it hands out carries one reference, which Release gives back.
class ImageFontMaker : public ResourceManager::FontMaker {
public:
    Font* Load(const nstd::string& path, bool utf) override;
    Font* Clone(Font* font) override;
    // Line spacing, character spacing, vertical padding, vertical offset.
    void SetMetrics(Font* font, const int metrics[4]) override;
    void Release(Font* font) override;
};

} // namespace Fendle
