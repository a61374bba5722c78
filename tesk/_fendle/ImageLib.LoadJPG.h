// ImageLib::JPGStream: a JPEG file kept compressed in memory and decoded whenever its pixels are read.
#pragma once

#include "tesk/_fendle/CompressedImageStream.h"

namespace ImageLib {

class JPGStream : public CompressedImageStream {
public:
    // Reads the header of a whole file held in memory; null (with a log line) when it is
    // no JPEG, damaged in its header, too large or in a colour space other than grey, YCbCr
    // or RGB.
    static boost::intrusive_ptr<JPGStream> Create(std::vector<uint8_t> bytes, int openFlags, const char* pathText);

    bool ReadPixels(Fendle::Image* image, void* destination, int flags) override;

private:
    using CompressedImageStream::CompressedImageStream;
};

} // namespace ImageLib
