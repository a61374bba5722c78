// Drawing a text node through a graphics context made for the call.
#include "tesk/_ovek/SGxText.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/SGxContext.h"

namespace Ovek {

namespace {

// The font's own line height.
constexpr int kDefaultLineSpacing = -1;

} // namespace

void SGxText::render(tesk::Render& render, const SGxContext& context)
{
    Fendle::Graphics graphics(&render);
    if (context.mColor.a == 0 || mText.empty())
        return;
    if (context.mClip.mWidth >= 0)
        graphics.SetClipRect(context.mClip);
    graphics.SetColor(context.mColor);
    graphics.SetFont(context.mFont);
    graphics.DrawTextBlock(mText.c_str(), static_cast<int>(mText.length()), 0, 0, mColor, mFlags, mWrapWidth,
                           context.mTransform, kDefaultLineSpacing);
}

} // namespace Ovek
