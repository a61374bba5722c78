// ImageLib::CompressedImageStream: the base of decoder streams, which keep a whole picture file and decode it on every read.
#pragma once

#include "tesk/_fendle/ImageLib.h"

#include <vector>

namespace ImageLib {

class CompressedImageStream : public Fendle::Image::Stream {
public:
    // Width, height, Format() and the compressed size plus kStreamOverheadBytes.
    Fendle::Image::StreamInfo GetInfo(Fendle::Image* image) override;
    bool DecodesOnRead() const override { return true; }

    int Format() const { return StreamFormat(mMode, mHasColour); }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    DecodeMode GetMode() const { return mMode; }

protected:
    struct Header
    {
        int width = 0;
        int height = 0;
        bool hasColour = false;
    };

    CompressedImageStream(std::vector<uint8_t> bytes, const char* pathText, const Header& header, int openFlags);

    // The common start of ReadPixels: false (with a log line where it is the file's fault)
    // when the format cannot be decoded or the image is of another size; otherwise the
    // picture is filled with 255 unless the merge flag is set.
    // prefill false: the decoder writes every byte of the picture (or fills what it leaves).
    bool PrepareRead(Fendle::Image* image, void* destination, int flags, bool prefill = true) const;

    // Where the decoded B, G, R, A rows of this picture go for a read with these flags.
    RowTarget TargetOf(void* destination, int flags) const;
    // The requested format is 32-bit and the mode colour: rows can land in the picture as
    // they are decoded.
    static bool DecodesStraight(const RowTarget& target);

    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    const char* PathText() const { return mPathText.c_str(); }

private:
    std::vector<uint8_t> mBytes;
    nstd::string mPathText;  // for log lines
    int mWidth;
    int mHeight;
    DecodeMode mMode;
    bool mHasColour;
};

// The opener of a decoder: the whole file, then the decoder's header check.
template <class DecoderStream>
StreamRef OpenWholeFile(PakFile* file, int flags, const char* pathText)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, pathText))
        return nullptr;
    return DecoderStream::Create(std::move(bytes), flags, pathText);
}

} // namespace ImageLib
