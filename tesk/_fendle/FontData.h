// Fendle::FontData: the glyph data of an image font, shared by every copy of the font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/FontLayer.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Path.h"

namespace Fendle {

class FontData : public Ovek::GCRefable, private boost::noncopyable {
public:
    using DecodeFunction = uint32_t (*)(const char* text, int& byteCount);

    static uint32_t DecodeSingleByte(const char* text, int& byteCount);
    // At most 4 bytes; malformed sequences give "?".
    static uint32_t DecodeUtf8(const char* text, int& byteCount);

    // False when already loaded; otherwise true when every command of the descriptor succeeded.
    bool Load(const tesk::vfs::Path& path, bool utf8);
    // Sets the decode function from the UTF-8 flag and finalizes every layer.
    void Finalize();
    // The layer of an upper-case name, or null.
    FontLayer* FindLayer(const std::string& upperName) const;

    bool mLoaded = false;
    int mDefaultPointSize = 0;
    bool mUtf8 = false;
    DecodeFunction mDecode = &DecodeSingleByte;
    std::vector<boost::intrusive_ptr<FontLayer>> mLayers;
    tesk::vfs::Path mPath;
};

} // namespace Fendle
