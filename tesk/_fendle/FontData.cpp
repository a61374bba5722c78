// Loading and finalizing the shared glyph data of an image font.
#include "tesk/_fendle/FontData.h"

#include "tesk/_fendle/FontDataLoader.h"
#include "tesk/core/utf8.h"

namespace Fendle {

namespace {

// The longest UTF-8 sequence a font decodes.
constexpr int kMaxUtf8Bytes = 4;

} // namespace

uint32_t FontData::DecodeSingleByte(const char* text, int& byteCount)
{
    byteCount = 1;
    return static_cast<unsigned char>(*text);
}

uint32_t FontData::DecodeUtf8(const char* text, int& byteCount)
{
    // A sequence cut short by the terminating NUL stops there, so the count never
    // reaches past the end of the text.
    int available = 0;
    while (available < kMaxUtf8Bytes && (available == 0 || text[available] != 0))
        ++available;
    byteCount = available;
    return tesk::Utf8DecodeChar(reinterpret_cast<const unsigned char*>(text), byteCount, '?');
}

bool FontData::Load(const tesk::vfs::Path& path, bool utf8)
{
    if (mLoaded)
        return false;
    mPath = path;
    mUtf8 = utf8;
    FontDataLoader loader(*this, utf8);
    bool succeeded = loader.LoadDescriptor(path);
    mLoaded = succeeded;
    Finalize();
    return succeeded;
}

void FontData::Finalize()
{
    mDecode = mUtf8 ? &DecodeUtf8 : &DecodeSingleByte;
    for (const boost::intrusive_ptr<FontLayer>& layer : mLayers)
        layer->Finalize();
}

FontLayer* FontData::FindLayer(const std::string& upperName) const
{
    for (const boost::intrusive_ptr<FontLayer>& layer : mLayers) {
        if (layer->mName == upperName)
            return layer.get();
    }
    return nullptr;
}

} // namespace Fendle
