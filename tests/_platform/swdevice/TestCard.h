// The renderer's test card: every primitive kind, blend mode, colour operation, filter, clip,
// nested transform and render target on one 1024x768 frame.
#pragma once

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/render/Render.h"

#include <boost/intrusive_ptr.hpp>

namespace testcard {

class TestCard {
public:
    TestCard();

    // Draws into the card's two target images; runs outside any frame.
    void RenderTargets(tesk::Render& render);
    // Draws the card into the open frame of a 1024x768 logical screen.
    void Draw(tesk::Render& render);

private:
    void DrawPrimitiveKinds(tesk::Render& render);
    void DrawBlendModes(tesk::Render& render);
    void DrawColourOps(tesk::Render& render);
    void DrawFilters(tesk::Render& render);
    void DrawClips(tesk::Render& render);
    void DrawTransforms(tesk::Render& render);
    void DrawTargetsAndCrossfade(tesk::Render& render);

    boost::intrusive_ptr<Fendle::MemoryImage> mGradient;   // 48x48, alpha rising to the right
    boost::intrusive_ptr<Fendle::MemoryImage> mChecker;    // 8x8 opaque, two colours
    boost::intrusive_ptr<Fendle::MemoryImage> mCels;       // two 32x32 cels side by side
    boost::intrusive_ptr<Fendle::MemoryImage> mTexTarget;  // drawn into as a texture (0x100)
    boost::intrusive_ptr<Fendle::MemoryImage> mCopyTarget; // drawn into and copied back
};

} // namespace testcard
