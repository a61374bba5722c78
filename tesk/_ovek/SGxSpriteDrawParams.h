// Ovek::SGxSpriteDrawParams: the record of a sprite's parameters built at every draw.
#pragma once

namespace Ovek {

class SGxSpriteTiler;
class SGxSpriteMover;
class SGxSpriteFramer;
class SGxSpriteRotater;
class SGxSpriteColor;
class SGxSpriteScale;

// Every parameter of the list applies itself in list order, so of two parameters of one
// kind the later one counts.
struct SGxSpriteDrawParams
{
    SGxSpriteTiler* mTiler = nullptr;
    SGxSpriteMover* mMover = nullptr;
    SGxSpriteFramer* mFramer = nullptr;
    SGxSpriteRotater* mRotater = nullptr;
    SGxSpriteColor* mColor = nullptr;
    SGxSpriteScale* mScale = nullptr;
};

} // namespace Ovek
