// Ogg Theora encoding of 32-bit frames (BT.601, 4:2:0), for the generated video clips.
#pragma once
#include <theora/theoraenc.h>

#include <cstdint>
#include <vector>

namespace video {

class TheoraWriter {
 public:
  TheoraWriter(int width, int height, int fps);
  ~TheoraWriter();
  TheoraWriter(const TheoraWriter&) = delete;
  TheoraWriter& operator=(const TheoraWriter&) = delete;

  // Frame pixels as cairo's native 0xAARRGGBB words (alpha ignored).
  void AddFrame(const unsigned char* pixels, int stride, bool last);
  // The whole file.
  std::vector<uint8_t> Finish();

 private:
  void ConvertFrame(const unsigned char* pixels, int stride);
  void DrainPages(bool flush);

  int mWidth, mHeight;
  th_enc_ctx* mEncoder = nullptr;
  ogg_stream_state mStream;
  std::vector<uint8_t> mPlanes[3];
  std::vector<uint8_t> mOut;
};

}  // namespace video
