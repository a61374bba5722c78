// Sources of decoded audio that a mixer channel reads frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tesk/sound/WavReader.h"

namespace tesk::sound {

// Interleaved stereo float frames at the source's own rate, read in order.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual uint32_t Rate() const = 0;
    // Up to `frames` frames into out (two floats each); fewer only at the end of the data.
    virtual size_t Read(float* out, size_t frames) = 0;
    // Back to the first frame; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

// Longest audio decoded into memory at once (ten minutes at 48 kHz): a bound on what a
// damaged or hostile file can make us allocate.
constexpr size_t kMaxDecodedFrames = size_t(48000) * 600;

// Plays decoded frames that several channels share.
class MemoryPcmSource : public PcmSource {
public:
    explicit MemoryPcmSource(std::shared_ptr<const PcmData> data) : mData(std::move(data)) {}
    uint32_t Rate() const override { return mData->rate; }
    size_t Read(float* out, size_t frames) override;
    bool Rewind() override;

private:
    std::shared_ptr<const PcmData> mData;
    size_t mPos = 0;
};

// A decoder over an encoded file: Ogg Vorbis, told by its "OggS" signature, or WAV.
// bytes are taken over by the source. Null, with the reason in error, when the data is
// neither or cannot be decoded.
std::unique_ptr<PcmSource> OpenPcmMemory(std::vector<uint8_t> bytes, std::string& error);
// The same for a file on disk, which an Ogg decoder streams from as it plays.
std::unique_ptr<PcmSource> OpenPcmFile(const std::string& path, std::string& error);
// Decodes a whole file held in memory; false with the reason when it cannot.
bool DecodeWhole(std::vector<uint8_t> bytes, PcmData& out, std::string& error);

} // namespace tesk::sound
