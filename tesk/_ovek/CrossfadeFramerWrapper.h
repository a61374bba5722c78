// Ovek::CrossfadeFramerWrapper: the sprite framer that crossfades between the two frames its animation gives.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/FramerWrapper.h"

namespace Ovek {

// Keeps the sprite's image while attached; on detach the sprite settles on the frame that
// had the greater share.
class CrossfadeFramerWrapper : public FramerWrapper {
public:
    void attach(SGxSprite& sprite) override;
    void detach(SGxSprite& sprite) override;
    void update(SGxSprite& sprite, float seconds) override;

private:
    boost::intrusive_ptr<Fendle::Image> mImage;
};

} // namespace Ovek
