// ImageLib::PNGStream: a PNG file kept compressed in memory and decoded whenever its pixels are read; tesk::SavePNG.
#pragma once

#include "tesk/_fendle/CompressedImageStream.h"

namespace Fendle {
class MemoryImage;
}

namespace ImageLib {

class PNGStream : public CompressedImageStream {
public:
    // Reads the header of a whole file held in memory; null (with a log line) when it is
    // no PNG, damaged in its header or too large.
    static boost::intrusive_ptr<PNGStream> Create(std::vector<uint8_t> bytes, int openFlags, const char* pathText);

    bool ReadPixels(Fendle::Image* image, void* destination, int flags) override;

private:
    PNGStream(std::vector<uint8_t> bytes, const char* pathText, const Header& header, int openFlags, bool interlaced)
        : CompressedImageStream(std::move(bytes), pathText, header, openFlags), mInterlaced(interlaced)
    {
    }

    bool mInterlaced;
};

} // namespace ImageLib

namespace tesk {

// Writes a 32-bit image as an 8-bit RGBA PNG file at a host path (UTF-8); false when the
// image has no 32-bit pixels or the file cannot be written.
bool SavePNG(const nstd::string& path, Fendle::MemoryImage* image);

} // namespace tesk
