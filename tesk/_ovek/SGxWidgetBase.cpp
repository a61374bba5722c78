// Drawing the scene of a scene-hosting widget.
#include "tesk/_ovek/SGxWidgetBase.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGxNode.h"

namespace Ovek {

namespace {

// A frame never advances a scene by more than a tenth of a second (10 hundredths).
constexpr float kMaxFrameHundredths = 10;
constexpr float kSecondsPerHundredth = 0.01f;

} // namespace

void SGxWidgetBase::drawScene(Fendle::Graphics& graphics, SGxNode* root)
{
    DrawSortVisitor visitor;
    const Fendle::TRect<int> clip = graphics.GetClipRect();
    if (clip.mWidth <= 0 || clip.mHeight <= 0)
        return;
    const float seconds =
        mUpdateTime > kMaxFrameHundredths ? kMaxFrameHundredths * kSecondsPerHundredth : mUpdateTime * kSecondsPerHundredth;
    visitor.begin(seconds, SGxContext(clip, graphics.GetFont(), Vector3(), kOpaqueWhite));
    if (root)
        root->accept(visitor);
    else
        accept(visitor);
    visitor.sort();
    mUpdateTime = 0;
    graphics.ApplyClip();
    visitor.draw(*graphics.GetRender());
    visitor.reset();
}

} // namespace Ovek
