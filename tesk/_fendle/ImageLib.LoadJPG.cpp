// JPEG over libjpeg: a source over the kept file bytes with a fake end of image, the opener and pixel decoding.
#include "tesk/_fendle/ImageLib.LoadJPG.h"

#include "tesk/core/Debug.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace ImageLib {

namespace {

// Every decode goes through B, G, R, A rows.
constexpr int kDecodedBytesPerPixel = 4;
// Working memory libjpeg may take for one picture (progressive files keep every
// coefficient); with no backing store, more is an error rather than an allocation.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
    const char* pathText;
    bool warned;
};

void OnErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, message);
    TESK_LOG << "JPEG " << errors->pathText << ": " << message << '\n';
    longjmp(errors->jump, 1);
}

// Warnings (a truncated file, corrupt data) let decoding go on; the first one of each
// decode is logged.
void OnEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (!errors->warned) {
        char message[JMSG_LENGTH_MAX] = {};
        cinfo->err->format_message(cinfo, message);
        TESK_LOG << "JPEG " << errors->pathText << ": " << message << '\n';
        errors->warned = true;
    }
    cinfo->err->num_warnings++;
}

struct MemorySource
{
    jpeg_source_mgr base;
    const uint8_t* data;
    size_t size;
    bool served;
};

// Supplied at the end of the data, so a cut-off file still ends like a JPEG.
const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (!source->served) {
        source->served = true;
        if (source->size == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        source->base.next_input_byte = source->data;
        source->base.bytes_in_buffer = source->size;
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->base.next_input_byte = kFakeEndOfImage;
    source->base.bytes_in_buffer = sizeof kFakeEndOfImage;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInput(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

// One decompression over bytes in memory; the caller destroys it.
struct Decoder
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    MemorySource source;

    Decoder(const uint8_t* data, size_t size, const char* pathText)
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnErrorExit;
        errors.base.emit_message = OnEmitMessage;
        errors.pathText = pathText;
        errors.warned = false;
        source.base.init_source = InitSource;
        source.base.fill_input_buffer = FillInput;
        source.base.skip_input_data = SkipInput;
        source.base.resync_to_restart = jpeg_resync_to_restart;
        source.base.term_source = TermSource;
        source.base.next_input_byte = nullptr;
        source.base.bytes_in_buffer = 0;
        source.data = data;
        source.size = size;
        source.served = false;
    }
    ~Decoder() { jpeg_destroy_decompress(&cinfo); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// Creates the decompression object and reads the header; must run inside the caller's setjmp.
void StartHeader(Decoder& decoder)
{
    jpeg_create_decompress(&decoder.cinfo);
    decoder.cinfo.src = &decoder.source.base;
    decoder.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_read_header(&decoder.cinfo, TRUE);
}

struct JpegHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasColour = false;
    bool supported = false;
};

bool ReadHeader(Decoder& decoder, JpegHeader& header)
{
    if (setjmp(decoder.errors.jump))
        return false;
    StartHeader(decoder);
    jpeg_calc_output_dimensions(&decoder.cinfo);
    header.width = decoder.cinfo.output_width;
    header.height = decoder.cinfo.output_height;
    header.hasColour = decoder.cinfo.out_color_components == 3;
    const J_COLOR_SPACE space = decoder.cinfo.jpeg_color_space;
    header.supported = space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
    return true;
}

// scratch: one B, G, R, A row, or null when rows land in the picture. rowsDone: the rows
// written, also when decoding stops on an error.
bool DecodeRows(Decoder& decoder, const RowTarget& target, uint8_t* scratch, int* rowsDone)
{
    *rowsDone = 0;
    if (setjmp(decoder.errors.jump)) {
        *rowsDone = static_cast<int>(decoder.cinfo.output_scanline);
        return false;
    }
    StartHeader(decoder);
    jpeg_decompress_struct& cinfo = decoder.cinfo;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const bool sameLayout = cinfo.output_width == static_cast<JDIMENSION>(target.width) &&
                            cinfo.output_height == static_cast<JDIMENSION>(target.height) &&
                            cinfo.output_components == kDecodedBytesPerPixel;
    TESK_ASSERT_NAMED(sameLayout, "width==mWidth && height==mHeight");
    if (!sameLayout)
        longjmp(decoder.errors.jump, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = scratch != nullptr ? scratch : target.Row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (scratch != nullptr)
            target.Store(y, scratch);
        // Each row is reported to the thread's load meter; one that stops ends the decoding.
        if (!Fendle::Image::ReportLoadWork(static_cast<uint64_t>(target.width) * kDecodedBytesPerPixel)) {
            *rowsDone = static_cast<int>(cinfo.output_scanline);
            return false;
        }
    }
    *rowsDone = static_cast<int>(cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

boost::intrusive_ptr<JPGStream> JPGStream::Create(std::vector<uint8_t> bytes, int openFlags, const char* pathText)
{
    const char* name = pathText != nullptr ? pathText : "";
    JpegHeader jpeg;
    {
        Decoder decoder(bytes.data(), bytes.size(), name);
        if (!ReadHeader(decoder, jpeg))
            return nullptr;
    }
    if (!jpeg.supported) {
        TESK_LOG << "JPEG " << name << ": colour space not supported\n";
        return nullptr;
    }
    if (!CheckDeclaredSize(jpeg.width, jpeg.height, name))
        return nullptr;
    const Header header{static_cast<int>(jpeg.width), static_cast<int>(jpeg.height), jpeg.hasColour};
    return boost::intrusive_ptr<JPGStream>(new JPGStream(std::move(bytes), name, header, openFlags));
}

bool JPGStream::ReadPixels(Fendle::Image* image, void* destination, int flags)
{
    const RowTarget target = TargetOf(destination, flags);
    // Rows decoded straight into the picture write all its bytes: it is filled first only
    // where a row keeps some, and rows a failed decode leaves are filled after.
    const bool straight = DecodesStraight(target);
    if (!PrepareRead(image, destination, flags, !straight))
        return false;
    std::vector<uint8_t> scratch(straight ? 0 : static_cast<size_t>(target.width) * kDecodedBytesPerPixel);
    Decoder decoder(Bytes().data(), Bytes().size(), PathText());
    int rowsDone = 0;
    const bool decoded = DecodeRows(decoder, target, scratch.empty() ? nullptr : scratch.data(), &rowsDone);
    if (straight && (flags & kMerge) == 0 && rowsDone < target.height) {
        const int from = std::max(rowsDone, 0);
        std::memset(target.Row(from), 255, static_cast<size_t>(target.height - from) * target.stride);
    }
    return decoded;
}

StreamRef OpenJPG(PakFile* file, int flags, const char* pathText)
{
    return OpenWholeFile<JPGStream>(file, flags, pathText);
}

} // namespace ImageLib
