// The checked reader of PCM WAV files: RIFF chunks in, interleaved float frames out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesk::sound {

// Decoded audio: interleaved stereo frames in -1..1 at the file's own rate.
struct PcmData {
    uint32_t rate = 0;
    std::vector<float> frames;  // two floats per frame
    size_t FrameCount() const { return frames.size() / 2; }
};

// Accepts integer PCM of 8, 16, 24 or 32 bits and 32-bit float, one or two channels
// (mono is doubled to both sides). Every size read from the file is checked against the
// bytes that are really there: a short or malformed file gives false and an error text.
bool ReadWav(const uint8_t* bytes, size_t size, PcmData& out, std::string& error);

} // namespace tesk::sound
