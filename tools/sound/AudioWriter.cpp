// Writers of synthesised sound: 16-bit PCM WAV and Ogg Vorbis.
#include "sound/AudioWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/ToolFiles.h"

namespace sound {

namespace {

// The Ogg stream serial number: fixed, because a random one would change the bytes each build.
constexpr int kOggSerial = 0x7E5C;

// Samples handed to the encoder per call.
constexpr int kEncodeBlock = 1024;

// Emits the lowest byte first whatever the host's byte order: 0x1234 in 2 bytes becomes 34 12. At
// most 4 bytes, since shifting a 32-bit value by 32 is undefined.
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters without a terminator, so a shorter tag needs its padding, as in
// "fmt ".
void PutText(std::vector<uint8_t>& out, const char* text) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}

// Mixed voices can go past full scale, so clamping comes before the cast, which could not hold
// larger values. 0.5 gives 16384, and both 1.0 and 1.3 give 32767.
int16_t ToPcm(float sample) {
  float clipped = std::clamp(sample, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lround(clipped * 32767.0f));
}

// Without flush, libogg hands out a page once enough data has gathered; with it, the remainder
// comes out too. The page points into the stream's own memory, so it is copied before the next
// call.
void AppendPages(std::vector<uint8_t>& out, ogg_stream_state& stream, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

}  // namespace

void WriteWav(const std::string& path, const Rendered& audio) {
  uint32_t frames = static_cast<uint32_t>(audio.FrameCount());
  uint32_t channels = static_cast<uint32_t>(audio.channels);
  uint32_t dataBytes = frames * channels * 2;
  std::vector<uint8_t> out;
  PutText(out, "RIFF");
  // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes less 8, plus the data.
  // One second of mono at 44100 Hz has 88200 data bytes and stores 88236.
  PutLittle(out, 36 + dataBytes, 4);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);  // PCM
  PutLittle(out, channels, 2);
  PutLittle(out, static_cast<uint32_t>(audio.rate), 4);
  PutLittle(out, static_cast<uint32_t>(audio.rate) * channels * 2, 4);
  PutLittle(out, channels * 2, 2);
  PutLittle(out, 16, 2);
  PutText(out, "data");
  PutLittle(out, dataBytes, 4);
  // Channels are interleaved frame by frame, so every channel must be as long as the first, which
  // sets the frame count.
  for (size_t f = 0; f < frames; ++f) {
    for (uint32_t c = 0; c < channels; ++c) {
      PutLittle(out, static_cast<uint16_t>(ToPcm(audio.samples[c][f])), 2);
    }
  }
  toolkit::WriteFileAtomically(path, out.data(), out.size());
}

void WriteOggVorbis(const std::string& path, const Rendered& audio) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, audio.channels, audio.rate, audio.quality) != 0) {
    toolkit::Fail("the Vorbis encoder refused the settings");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kOggSerial);

  ogg_packet header, commentHeader, codeHeader;
  // A Vorbis decoder needs these three packets, in this order, before any audio.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  std::vector<uint8_t> out;
  AppendPages(out, stream, true);  // audio starts on a fresh page

  size_t frames = audio.FrameCount();
  size_t done = 0;
  // 2500 frames go in as 1024, 1024 and 452, then a last pass with count 0 ends the stream and
  // still drains the blocks the encoder held back.
  while (true) {
    int count = static_cast<int>(std::min<size_t>(kEncodeBlock, frames - done));
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int c = 0; c < audio.channels; ++c) {
        std::copy_n(&audio.samples[c][done], count, buffer[c]);
      }
    }
    vorbis_analysis_wrote(&dsp, count);  // 0 marks the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        AppendPages(out, stream, false);
      }
    }
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  AppendPages(out, stream, true);
  // Torn down in reverse order of setup: the block refers to the dsp state, and that to info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  toolkit::WriteFileAtomically(path, out.data(), out.size());
}

}  // namespace sound
