// PNG and JPEG writers for the generators.
#include "common/PictureWriter.h"

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include "common/ToolFiles.h"

namespace toolkit {

namespace {

// Encodes pictures as PNG or JPEG in memory, then passes the finished bytes to
// WriteFileAtomically, so a failed encoding leaves the target untouched. libpng sends its output
// through AppendToBuffer into the vector registered as its io pointer. Channels repacks RGBA
// pixels for the RGB, grey and JPEG writers, while RGBA PNGs are encoded straight from the
// picture.
void AppendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed in place of null, for which libpng would use its default flush and treat the io pointer
// as a FILE.
void NoFlush(png_structp) {}

// Encodes rows of `channels` bytes per pixel with colour type `colourType`.
std::vector<uint8_t> EncodePng(int width, int height, int colourType, int channels,
                               const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) Fail("libpng could not start");
  // libpng reports errors by jumping back here, so this must precede the encoding calls; Fail ends
  // the process, so nothing is cleaned up.
  if (setjmp(png_jmpbuf(png))) Fail("libpng failed while encoding");
  png_set_write_fn(png, &out, AppendToBuffer, NoFlush);
  // Fixed compression settings keep the bytes identical between builds.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The size_t cast comes first so the product cannot overflow int. At width 100 with 3
    // channels, row 2 starts at byte 600.
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width * channels]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> Channels(const Picture& picture, int first, int count) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(picture.width) * picture.height * count);
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    // first + count must not exceed 4. With first 3 and count 1 this takes bytes 3, 7, 11 and so
    // on.
    for (int c = 0; c < count; ++c) out.push_back(picture.rgba[i + first + c]);
  }
  return out;
}

}  // namespace

void WritePng(const std::string& path, const Picture& picture, bool withAlpha) {
  std::vector<uint8_t> bytes =
      withAlpha ? EncodePng(picture.width, picture.height, PNG_COLOR_TYPE_RGBA, 4, picture.rgba)
                : EncodePng(picture.width, picture.height, PNG_COLOR_TYPE_RGB, 3,
                            Channels(picture, 0, 3));
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

void WriteAlphaPng(const std::string& path, const Picture& picture) {
  std::vector<uint8_t> bytes =
      EncodePng(picture.width, picture.height, PNG_COLOR_TYPE_GRAY, 1, Channels(picture, 3, 1));
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

void WriteJpeg(const std::string& path, const Picture& picture, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // Set before jpeg_create_compress, which may already report errors; the standard handler prints
  // the message and exits.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // Null and 0 make libjpeg allocate and grow the buffer itself, so it is released with free
  // below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and must come before the quality and density settings,
  // which it would overwrite.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // No JFIF density guesswork and no comment: the header is the same on every machine.
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 0;
  cinfo.X_density = 1;
  cinfo.Y_density = 1;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> rgb = Channels(picture, 0, 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * picture.width * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Only after this call do buffer and size describe the complete JPEG.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  WriteFileAtomically(path, buffer, size);
  free(buffer);
}

}  // namespace toolkit
