// ImageLib::CompressedImageStream: stream information and the checks every decoder makes before it writes pixels.
#include "tesk/_fendle/CompressedImageStream.h"

#include "tesk/core/Debug.h"

namespace ImageLib {

// Holds the bytes of a picture file with the size and colour facts from its header, and leaves the
// decoding to derived streams. A read begins with PrepareRead, which refuses unsuitable requests
// before a byte is written. TargetOf then describes where the rows go, and DecodesStraight tells
// whether they can land there unconverted.
CompressedImageStream::CompressedImageStream(std::vector<uint8_t> bytes, const char* pathText, const Header& header,
                                             int openFlags)
    : mBytes(std::move(bytes)),
      mPathText(pathText != nullptr ? pathText : ""),
      mWidth(header.width),
      mHeight(header.height),
      mMode(ModeOfOpenFlags(openFlags)),
      mHasColour(header.hasColour)
{
}

Fendle::Image::StreamInfo CompressedImageStream::GetInfo(Fendle::Image*)
{
    return {mWidth, mHeight, Format(), static_cast<uint32_t>(mBytes.size()) + kStreamOverheadBytes};
}

bool CompressedImageStream::PrepareRead(Fendle::Image* image, void* destination, int flags, bool prefill) const
{
    const int format = flags & Fendle::Image::PFxMASK;
    TESK_ASSERT_NAMED(IsDecodableFormat(format), "IsDecodableFormat(theFlags&Image::PFxMASK)");
    // Tested again as a plain return, so that the refusal does not depend on the assertion.
    if (!IsDecodableFormat(format) || destination == nullptr)
        return false;
    // Without an image there is no size to compare, so the caller must supply a destination that
    // fits this picture in the requested format.
    if (image != nullptr && (image->GetWidth() != mWidth || image->GetHeight() != mHeight)) {
        TESK_LOG << "Image " << PathText() << " of " << mWidth << "x" << mHeight << " cannot fill an image of "
                 << image->GetWidth() << "x" << image->GetHeight() << '\n';
        return false;
    }
    // A merge builds on what the destination already holds, so filling it first would destroy
    // that.
    if ((flags & kMerge) == 0 && prefill)
        PrefillPicture(destination, mWidth, mHeight, format);
    return true;
}

RowTarget CompressedImageStream::TargetOf(void* destination, int flags) const
{
    const int format = flags & Fendle::Image::PFxMASK;
    return {mWidth, mHeight, mMode, format, static_cast<uint8_t*>(destination),
            Fendle::Image::GetStride(mWidth, format)};
}

bool CompressedImageStream::DecodesStraight(const RowTarget& target)
{
    return target.format == Fendle::Image::PFxRGBA && target.mode != kModeAlphaOnly;
}

} // namespace ImageLib
