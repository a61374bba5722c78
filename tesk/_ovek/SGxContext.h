// Ovek::SGxContext: what a scene walk has accumulated above a node: clip, transform, font and colour.
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/TRect.h"
#include "tesk/core/Vector3.h"
#include "tesk/render/Transform2D.h"

namespace Fendle {
class Font;
}

namespace Ovek {

class SGxContext {
public:
    // No clip, the identity transform, no font, opaque white.
    SGxContext() = default;
    // The transform is the pure translation.
    SGxContext(const Fendle::TRect<int>& clip, Fendle::Font* font, const Vector3& translation,
               const Color& colour)
        : mClip(clip), mTransform(translation), mFont(font), mColor(colour)
    {
    }

    // Width and height -1 mean no clip.
    Fendle::TRect<int> mClip{0, 0, -1, -1};
    // tz carries the accumulated depth.
    Transform2D mTransform;
    // Not owned; may be null.
    Fendle::Font* mFont = nullptr;
    // Alpha is the accumulated opacity.
    Color mColor = kOpaqueWhite;
};

} // namespace Ovek
