// PNG over libpng: the opener that reads the header, pixel decoding from the kept file bytes, and tesk::SavePNG.
#include "tesk/_fendle/ImageLib.LoadPNG.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ImageLib {

namespace {

// Ancillary chunks (text, profiles) larger than this are refused before libpng allocates
// them; libpng asks for no larger block for any picture within the size limits (its largest
// are rows of 16384 pixels of 8 bytes), so a bigger request comes from a lying chunk length.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// Every decode goes through B, G, R, A rows.
constexpr int kDecodedBytesPerPixel = 4;

struct MemorySource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "Read Error");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void OnError(png_structp png, png_const_charp message)
{
    const char* pathText = static_cast<const char*>(png_get_error_ptr(png));
    TESK_LOG << "PNG " << (pathText != nullptr ? pathText : "") << ": " << message << '\n';
    png_longjmp(png, 1);
}

// Warnings (unknown profiles, odd chunks) do not stop a picture from loading.
void OnWarning(png_structp, png_const_charp) {}

// Not every libpng allocation passes its chunk limit (text chunks ask for their declared
// length), so the heap functions refuse large blocks themselves; libpng then skips the
// chunk or stops with an error.
png_voidp AllocateLimited(png_structp, png_alloc_size_t size)
{
    return size <= kMaxChunkBytes ? std::malloc(size) : nullptr;
}

void FreeLimited(png_structp, png_voidp block) { std::free(block); }

// A libpng reader over bytes in memory; errors log a line and jump back to the caller's setjmp.
class MemoryReader {
public:
    MemoryReader(const uint8_t* data, size_t size, const char* pathText) : mSource{data, size, 0}
    {
        mPng = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, const_cast<char*>(pathText), OnError, OnWarning,
                                        nullptr, AllocateLimited, FreeLimited);
        if (mPng == nullptr)
            return;
        mInfo = png_create_info_struct(mPng);
        png_set_read_fn(mPng, &mSource, ReadFromMemory);
        png_set_user_limits(mPng, kMaxImageSide, kMaxImageSide);
        png_set_chunk_malloc_max(mPng, kMaxChunkBytes);
    }
    ~MemoryReader() { png_destroy_read_struct(&mPng, mInfo != nullptr ? &mInfo : nullptr, nullptr); }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    bool Ok() const { return mPng != nullptr && mInfo != nullptr; }
    png_structp Png() const { return mPng; }
    png_infop Info() const { return mInfo; }

private:
    MemorySource mSource;
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

struct PngHeader
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

// Nothing with a destructor lives in the frames between setjmp and a libpng error.
bool ReadHeader(MemoryReader& reader, PngHeader& header)
{
    if (setjmp(png_jmpbuf(reader.Png())))
        return false;
    png_read_info(reader.Png(), reader.Info());
    png_get_IHDR(reader.Png(), reader.Info(), &header.width, &header.height, &header.bitDepth, &header.colourType,
                 &header.interlace, nullptr, nullptr);
    return true;
}

void SetTransforms(png_structp png, png_infop info)
{
    // Palettes, channels below 8 bits and transparency chunks become full 8-bit channels.
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_scale_16(png);
    if ((png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// rows: one pointer per row when the whole picture is read at once (interlaced files, or
// straight decoding), else null; scratch: where rows are decoded before they are stored,
// null when they land in the picture. rowsDone: the rows a single pass has written whole, also
// when decoding stops part way.
bool DecodeRows(MemoryReader& reader, const RowTarget& target, png_bytepp rows, uint8_t* scratch, int* rowsDone)
{
    png_structp png = reader.Png();
    png_infop info = reader.Info();
    *rowsDone = 0;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const bool sameSize = png_get_image_width(png, info) == static_cast<png_uint_32>(target.width) &&
                          png_get_image_height(png, info) == static_cast<png_uint_32>(target.height);
    TESK_ASSERT_NAMED(sameSize, "width==mWidth && height==mHeight");
    if (!sameSize)
        png_error(png, "size differs from the header read at open");
    SetTransforms(png, info);
    const int passes = std::max(png_set_interlace_handling(png), 1);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(target.width) * kDecodedBytesPerPixel;
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");

    // Each row is reported to the thread's load meter as it is decoded (a pass of an
    // interlaced picture its share of the row); a meter that stops ends the decoding there.
    const size_t reported = rowBytes / static_cast<size_t>(passes);
    if (rows != nullptr) {
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < target.height; ++y) {
                png_read_row(png, rows[y], nullptr);
                if (passes == 1)
                    *rowsDone = y + 1;
                if (!Fendle::Image::ReportLoadWork(reported))
                    return false;
            }
        }
        for (int y = 0; scratch != nullptr && y < target.height; ++y)
            target.Store(y, rows[y]);
    } else {
        for (int y = 0; y < target.height; ++y) {
            png_read_row(png, scratch, nullptr);
            target.Store(y, scratch);
            if (!Fendle::Image::ReportLoadWork(rowBytes))
                return false;
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

boost::intrusive_ptr<PNGStream> PNGStream::Create(std::vector<uint8_t> bytes, int openFlags, const char* pathText)
{
    PngHeader png;
    {
        MemoryReader reader(bytes.data(), bytes.size(), pathText);
        if (!reader.Ok() || !ReadHeader(reader, png))
            return nullptr;
    }
    if (!CheckDeclaredSize(png.width, png.height, pathText))
        return nullptr;
    const Header header{static_cast<int>(png.width), static_cast<int>(png.height),
                        (png.colourType & PNG_COLOR_MASK_COLOR) != 0};
    return boost::intrusive_ptr<PNGStream>(
        new PNGStream(std::move(bytes), pathText, header, openFlags, png.interlace != PNG_INTERLACE_NONE));
}

bool PNGStream::ReadPixels(Fendle::Image* image, void* destination, int flags)
{
    const RowTarget target = TargetOf(destination, flags);
    // Rows of a single pass decoded straight into the picture write all its bytes: it is
    // filled first only where a row keeps some or a pass leaves some, and rows a decode that
    // stops leaves are filled after.
    const bool straight = DecodesStraight(target);
    const bool filledAfter = straight && !mInterlaced;
    if (!PrepareRead(image, destination, flags, !filledAfter))
        return false;
    const size_t rowBytes = static_cast<size_t>(target.width) * kDecodedBytesPerPixel;
    std::vector<uint8_t> scratch(straight ? 0 : (mInterlaced ? rowBytes * target.height : rowBytes));
    std::vector<png_bytep> rows(straight || mInterlaced ? target.height : 0);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        rows[y] = straight ? target.Row(y) : scratch.data() + y * rowBytes;

    MemoryReader reader(Bytes().data(), Bytes().size(), PathText());
    int rowsDone = 0;
    const bool decoded = reader.Ok() && DecodeRows(reader, target, rows.empty() ? nullptr : rows.data(),
                                                   scratch.empty() ? nullptr : scratch.data(), &rowsDone);
    if (filledAfter && (flags & kMerge) == 0 && rowsDone < target.height) {
        const int from = std::max(rowsDone, 0);
        std::memset(target.Row(from), 255, static_cast<size_t>(target.height - from) * target.stride);
    }
    return decoded;
}

StreamRef OpenPNG(PakFile* file, int flags, const char* pathText)
{
    return OpenWholeFile<PNGStream>(file, flags, pathText);
}

} // namespace ImageLib

namespace tesk {

namespace {

void OnWriteError(png_structp png, png_const_charp message)
{
    TESK_LOG << "PNG writer: " << message << '\n';
    png_longjmp(png, 1);
}

bool WriteRows(png_structp png, png_infop info, FILE* file, int width, int height, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{8, 8, 8, 8, 8};
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool SavePNG(const nstd::string& path, Fendle::MemoryImage* image)
{
    if (image == nullptr || image->GetFormat() != Fendle::Image::PFxRGBA || image->GetWidth() <= 0 ||
        image->GetHeight() <= 0 || image->GetBits(true) == nullptr) {
        TESK_LOG << "SavePNG " << path.c_str() << ": no 32-bit picture to write\n";
        return false;
    }
    const std::string hostPath = ToHostPath(path.c_str());
    FILE* file = std::fopen(hostPath.c_str(), "wb");
    if (file == nullptr)
        return false;

    auto* pixels = static_cast<uint8_t*>(image->GetBits(true));
    const uint32_t stride = Fendle::Image::GetStride(image->GetWidth(), Fendle::Image::PFxRGBA);
    std::vector<png_bytep> rows(image->GetHeight());
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels + y * stride;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && WriteRows(png, info, file, image->GetWidth(), image->GetHeight(), rows.data());
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A half-written picture would only fail later, when it is read.
        std::remove(hostPath.c_str());
        return false;
    }
    return true;
}

} // namespace tesk
