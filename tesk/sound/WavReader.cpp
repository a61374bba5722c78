// The checked reader of PCM WAV files: RIFF chunks in, interleaved float frames out.
#include "tesk/sound/WavReader.h"

#include <cstring>

namespace tesk::sound {
namespace {

// Rates outside this range are not audio any device plays.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// WAVE_FORMAT_EXTENSIBLE: the real format sits in the first two bytes of the sub-format.
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

bool ReadFormat(const uint8_t* chunk, uint32_t size, Format& format, std::string& error)
{
    if (size < 16) {
        error = "fmt chunk too short";
        return false;
    }
    format.tag = Le16(chunk);
    format.channels = Le16(chunk + 2);
    format.rate = Le32(chunk + 4);
    format.bits = Le16(chunk + 14);
    if (format.tag == kFormatExtensible && size >= 26)
        format.tag = Le16(chunk + 24);
    const bool pcm = format.tag == kFormatPcm &&
                     (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool flt = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm && !flt) {
        error = "unsupported sample format";
        return false;
    }
    if (format.channels < 1 || format.channels > 2) {
        error = "unsupported channel count";
        return false;
    }
    if (format.rate < kMinRate || format.rate > kMaxRate) {
        error = "unsupported sample rate";
        return false;
    }
    return true;
}

float DecodeSample(const uint8_t* p, const Format& format)
{
    if (format.tag == kFormatFloat) {
        float value;
        std::memcpy(&value, p, 4);
        return value != value ? 0.0f : value;  // NaN plays as silence
    }
    switch (format.bits) {
    case 8: return (int(p[0]) - 128) / 128.0f;
    case 16: return int16_t(Le16(p)) / 32768.0f;
    case 24: return int32_t(Le32(p - 1) & 0xFFFFFF00u) / 2147483648.0f;  // p - 1 is inside the chunk
    default: return int32_t(Le32(p)) / 2147483648.0f;
    }
}

void DecodeFrames(const uint8_t* data, uint32_t size, const Format& format, PcmData& out)
{
    const uint32_t sampleBytes = format.bits / 8;
    const uint32_t frameBytes = sampleBytes * format.channels;
    const uint32_t count = size / frameBytes;
    out.rate = format.rate;
    out.frames.resize(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* frame = data + size_t(i) * frameBytes;
        float left = DecodeSample(frame, format);
        float right = format.channels == 2 ? DecodeSample(frame + sampleBytes, format) : left;
        out.frames[size_t(i) * 2] = left;
        out.frames[size_t(i) * 2 + 1] = right;
    }
}

} // namespace

bool ReadWav(const uint8_t* bytes, size_t size, PcmData& out, std::string& error)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* header = bytes + pos;
        const uint32_t chunkSize = Le32(header + 4);
        pos += 8;
        if (chunkSize > size - pos) {
            error = "chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (!ReadFormat(bytes + pos, chunkSize, format, error))
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before fmt chunk";
                return false;
            }
            // 24-bit samples are read from one byte before their start; the first sample
            // of the chunk has the chunk header in front of it, so that stays in bounds.
            DecodeFrames(bytes + pos, chunkSize, format, out);
            return true;
        }
        pos += chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
        if (pos > size)
            break;
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk";
    return false;
}

} // namespace tesk::sound
