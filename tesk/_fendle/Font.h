// Fendle::Font: the font interface of the graphics context and the text layout.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"

namespace tesk {
class Render;
}

namespace Fendle {

class Font : public Ovek::GCRefable {
public:
    // Metrics in pixels; the resource entry overrides the last four after creation.
    int mAscent = 0;
    int mHeight = 0;
    int mVertPadding = 0;
    int mLineSpacing = 0;
    int mCharSpacing = 0;
    int mVertOffset = 0;

    virtual boost::intrusive_ptr<Font> Clone() const = 0;
    // The advance of the character when it follows previous (0: none).
    virtual int CharWidth(uint32_t character, uint32_t previous) const = 0;
    // The character code at the text and the bytes it takes; the base reads one byte.
    virtual uint32_t DecodeChar(const char* text, int& byteCount) const;
    // Draws the text with its pen at (x, y) in the renderer's colour; previous carries the
    // character before the text in and the last one out. Returns the advance.
    virtual int DrawString(tesk::Render& render, const char* text, int length, int x, int y,
                           uint32_t& previous) const = 0;
    // A negative length means up to the terminating NUL; a code 0 ends the text.
    virtual int StringWidth(const char* text, int length, uint32_t previous) const;

    int StringWidth(const nstd::string& text) const;
    // Decodes one character and returns its width after previous.
    int GetCharWidthAt(const char* text, uint32_t previous, int& byteCount, uint32_t& character) const;
};

} // namespace Fendle
