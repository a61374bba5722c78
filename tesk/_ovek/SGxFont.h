// Ovek::SGxFont: the link that gives its subtree the font its texts are drawn with.
#pragma once

#include "tesk/_fendle/Font.h"
#include "tesk/_ovek/SGxLink.h"

namespace Ovek {

// A null font leaves the font from above in place.
class SGxFont : public SGxLink {
public:
    SGxFont(Fendle::Font* font, SGxNode* child) : SGxLink(child), mFont(font) {}

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }

    Fendle::Font* font() const { return mFont.get(); }
    void setFont(Fendle::Font* font) { mFont = font; }

private:
    boost::intrusive_ptr<Fendle::Font> mFont;
};

} // namespace Ovek
