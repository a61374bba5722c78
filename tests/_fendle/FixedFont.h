// A font for widget tests: UTF-8 text, every character 6 pixels wide except '#', which it cannot draw.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

#include "tesk/_fendle/Font.h"
#include "tesk/core/utf8.h"

namespace widgettest {

class FixedFont : public Fendle::Font {
public:
    static constexpr int kAdvance = 6;
    // Every run drawn, with its pen.
    mutable std::vector<std::string> drawn;

    FixedFont()
    {
        mAscent = 8;
        mHeight = 10;
    }
    boost::intrusive_ptr<Font> Clone() const override { return new FixedFont(*this); }
    int CharWidth(uint32_t c, uint32_t) const override { return c == '#' ? 0 : kAdvance; }
    uint32_t DecodeChar(const char* text, int& count) const override
    {
        count = 4;
        return tesk::Utf8DecodeChar(reinterpret_cast<const unsigned char*>(text), count, '?');
    }
    int DrawString(tesk::Render&, const char* text, int length, int x, int y, uint32_t&) const override
    {
        drawn.push_back(std::string(text, size_t(length)) + " @" + std::to_string(x) + "," + std::to_string(y));
        return StringWidth(text, length, 0);
    }
};

} // namespace widgettest
