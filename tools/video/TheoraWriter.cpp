// Ogg Theora encoding of 32-bit frames (BT.601, 4:2:0), for the generated video clips.
#include "video/TheoraWriter.h"

#include <algorithm>
#include <cmath>

#include "common/ToolFiles.h"

namespace video {

namespace {

// Fixed serial number of the video's logical stream: the bytes stay the same between builds.
constexpr int kOggSerial = 0x0C11;

// Theora quality 0-63: 40 keeps gradients smooth at a few hundred kilobytes per minute.
constexpr int kQuality = 40;

// Theora codes whole 16x16 macroblocks; the picture region may be smaller.
int RoundUp16(int value) { return (value + 15) / 16 * 16; }

// Rounds to the nearest integer before clamping, so 234.6 becomes 235 and -3.2 becomes 0 instead
// of wrapping round in the cast.
uint8_t Clamp8(double value) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

}  // namespace

TheoraWriter::TheoraWriter(int width, int height, int fps) : mWidth(width), mHeight(height) {
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>(RoundUp16(width));
  info.frame_height = static_cast<ogg_uint32_t>(RoundUp16(height));
  info.pic_width = static_cast<ogg_uint32_t>(width);
  info.pic_height = static_cast<ogg_uint32_t>(height);
  info.pic_x = 0;
  info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(fps);
  info.fps_denominator = 1;
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  info.quality = kQuality;
  mEncoder = th_encode_alloc(&info);
  th_info_clear(&info);
  if (!mEncoder) toolkit::Fail("the Theora encoder refused the settings");
  ogg_stream_init(&mStream, kOggSerial);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  // Each call yields one header packet, and zero ends the loop. The headers have to be pulled
  // before any frame is submitted.
  while (th_encode_flushheader(mEncoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&mStream, &packet);
    // The identification header must sit alone on the first page.
    if (packet.b_o_s) DrainPages(true);
  }
  th_comment_clear(&comment);
  // Closes the page holding the remaining headers, so that frame data begins on a fresh page as
  // Ogg Theora requires.
  DrainPages(true);
  // Planes cover the padded frame and start as video black (luma 16, chroma 128). ConvertFrame
  // writes only the picture area, so the padding stays black. A 100x50 picture gets a 112x64
  // frame: 7168 luma bytes and 1792 in each chroma plane.
  size_t frameArea = static_cast<size_t>(RoundUp16(width)) * RoundUp16(height);
  mPlanes[0].assign(frameArea, 16);
  mPlanes[1].assign(frameArea / 4, 128);
  mPlanes[2].assign(frameArea / 4, 128);
}

TheoraWriter::~TheoraWriter() {
  th_encode_free(mEncoder);
  ogg_stream_clear(&mStream);
}

void TheoraWriter::ConvertFrame(const unsigned char* pixels, int stride) {
  int lumaStride = RoundUp16(mWidth), chromaStride = lumaStride / 2;
  for (int y = 0; y < mHeight; ++y) {
    // The stride counts bytes, so it is applied before the cast to 32-bit words.
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < mWidth; ++x) {
      double r = (row[x] >> 16) & 0xFF, g = (row[x] >> 8) & 0xFF, b = row[x] & 0xFF;
      // Limited-range luma: black gives 16 and white 16 + 0.859 * 255, which rounds to 235.
      mPlanes[0][static_cast<size_t>(y) * lumaStride + x] =
          Clamp8(16 + 0.257 * r + 0.504 * g + 0.098 * b);
    }
  }
  // Halving rounds down, so with an odd size the last column or row would keep neutral chroma.
  for (int y = 0; y < mHeight / 2; ++y) {
    for (int x = 0; x < mWidth / 2; ++x) {
      double r = 0, g = 0, b = 0;
      // Averages a 2x2 block: k / 2 picks the row and k % 2 the column.
      for (int k = 0; k < 4; ++k) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            pixels + static_cast<size_t>(2 * y + k / 2) * stride);
        uint32_t p = row[2 * x + k % 2];
        r += ((p >> 16) & 0xFF) / 4.0;
        g += ((p >> 8) & 0xFF) / 4.0;
        b += (p & 0xFF) / 4.0;
      }
      size_t at = static_cast<size_t>(y) * chromaStride + x;
      // The weights in each chroma formula sum to zero, so any grey lands on 128.
      mPlanes[1][at] = Clamp8(128 - 0.148 * r - 0.291 * g + 0.439 * b);
      mPlanes[2][at] = Clamp8(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    }
  }
}

void TheoraWriter::AddFrame(const unsigned char* pixels, int stride, bool last) {
  ConvertFrame(pixels, stride);
  th_ycbcr_buffer buffer;
  int lumaWidth = RoundUp16(mWidth), lumaHeight = RoundUp16(mHeight);
  for (int plane = 0; plane < 3; ++plane) {
    int shift = plane == 0 ? 0 : 1;
    buffer[plane].width = lumaWidth >> shift;
    buffer[plane].height = lumaHeight >> shift;
    buffer[plane].stride = lumaWidth >> shift;
    buffer[plane].data = mPlanes[plane].data();
  }
  if (th_encode_ycbcr_in(mEncoder, buffer) != 0) toolkit::Fail("Theora refused a frame");
  ogg_packet packet;
  // The last flag lets the encoder mark the stream's final packet, so it must be true for the
  // closing frame only.
  while (th_encode_packetout(mEncoder, last ? 1 : 0, &packet) > 0) {
    ogg_stream_packetin(&mStream, &packet);
    DrainPages(false);
  }
}

// Flushes the packets still waiting for a full page, then moves the buffer out, so call it once,
// after the last frame.
std::vector<uint8_t> TheoraWriter::Finish() {
  DrainPages(true);
  return std::move(mOut);
}

// Without flush, a page comes out only once libogg has gathered enough data; with it, whatever is
// pending is forced out.
void TheoraWriter::DrainPages(bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&mStream, &page) : ogg_stream_pageout(&mStream, &page)) {
    // The page points into memory owned by the stream, so its bytes are copied before the next
    // libogg call.
    mOut.insert(mOut.end(), page.header, page.header + page.header_len);
    mOut.insert(mOut.end(), page.body, page.body + page.body_len);
  }
}

}  // namespace video
