// A font for layout tests: every character 6 pixels wide, a blank as wide as the test asks,
// a newline none.
#pragma once

#include "tesk/_fendle/Font.h"

namespace guitest {

class StepFont : public Fendle::Font {
public:
    explicit StepFont(int blankWidth = 1) : mBlankWidth(blankWidth)
    {
        mAscent = 8;
        mHeight = 10;
        mVertPadding = 1;
        mLineSpacing = 3;
    }
    boost::intrusive_ptr<Font> Clone() const override { return new StepFont(*this); }
    int CharWidth(uint32_t c, uint32_t) const override
    {
        if (c == ' ')
            return mBlankWidth;
        return c == '\n' ? 0 : 6;
    }
    int DrawString(tesk::Render&, const char* text, int length, int, int, uint32_t&) const override
    {
        return StringWidth(text, length, 0);
    }

private:
    int mBlankWidth;
};

} // namespace guitest
