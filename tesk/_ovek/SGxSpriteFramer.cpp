// The cel grid of a sprite's image as framers count it.
#include "tesk/_ovek/SGxSpriteFramer.h"

#include "tesk/_ovek/SGxSprite.h"

#include <algorithm>

namespace Ovek {

namespace {

// How many cels of size total / cels fit into total; 0 when nothing fits.
int CelsAcross(int total, int cels)
{
    const int celSize = total / std::max(cels, 1);
    return celSize > 0 ? total / celSize : 0;
}

} // namespace

int SGxSpriteFramer::frameCols(const SGxSprite& sprite)
{
    const Fendle::Image* image = sprite.image();
    return image ? CelsAcross(image->GetWidth(), image->GetCols()) : 0;
}

int SGxSpriteFramer::frameRows(const SGxSprite& sprite)
{
    const Fendle::Image* image = sprite.image();
    return image ? CelsAcross(image->GetHeight(), image->GetRows()) : 0;
}

int SGxSpriteFramer::frameCount(const SGxSprite& sprite)
{
    const Fendle::Image* image = sprite.image();
    return image ? image->GetRows() * image->GetCols() : 0;
}

} // namespace Ovek
