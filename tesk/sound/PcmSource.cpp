// Sources of decoded audio that a mixer channel reads frame by frame.
#include "tesk/sound/PcmSource.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tesk::sound {
namespace {

// Frames decoded per step when a whole file is decoded.
constexpr size_t kDecodeStep = 4096;

// Where a Vorbis decoder takes its bytes from: a buffer it owns or a file.
struct VorbisInput {
    // Used only while file is null. pos stays within 0..bytes.size(), which lets InputRead
    // subtract it from the size without wrapping.
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    std::FILE* file = nullptr;
};

// Read callback with the contract of fread: the result counts whole items, not bytes, and 0 means
// the end.
size_t InputRead(void* out, size_t size, size_t count, void* source)
{
    auto* input = static_cast<VorbisInput*>(source);
    if (input->file)
        return std::fread(out, size, count, input->file);
    // Guards the division below.
    if (size == 0)
        return 0;
    // With 10 bytes left and items of 4, two items (8 bytes) are copied and the last 2 bytes stay
    // unread.
    const size_t items = std::min(count, (input->bytes.size() - input->pos) / size);
    std::memcpy(out, input->bytes.data() + input->pos, items * size);
    input->pos += items * size;
    return items;
}

int InputSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* input = static_cast<VorbisInput*>(source);
    if (input->file)
        return std::fseek(input->file, long(offset), whence);
    const ogg_int64_t base = whence == SEEK_SET ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(input->pos)
                                                  : ogg_int64_t(input->bytes.size());
    const ogg_int64_t target = base + offset;
    // A target equal to the size is accepted, because the decoder seeks to the end to learn the
    // length of the stream. A refused seek leaves pos as it was.
    if (target < 0 || target > ogg_int64_t(input->bytes.size()))
        return -1;
    input->pos = size_t(target);
    return 0;
}

long InputTell(void* source)
{
    auto* input = static_cast<VorbisInput*>(source);
    return input->file ? std::ftell(input->file) : long(input->pos);
}

// Decodes Ogg Vorbis as it is read. The decoder keeps the address of mInput, so the object must
// not move once Open has run. Read and Rewind need an Open that succeeded.
class VorbisPcmSource : public PcmSource {
public:
    // VorbisInput has no destructor, so moving it just copies the file pointer; from here this
    // object is the one that closes the file.
    explicit VorbisPcmSource(VorbisInput input) : mInput(std::move(input)) {}
    ~VorbisPcmSource() override
    {
        // A failed ov_open_callbacks leaves nothing to clear, hence the flag. The decoder goes
        // before the file it reads from.
        if (mOpen)
            ov_clear(&mFile);
        if (mInput.file)
            std::fclose(mInput.file);
    }

    bool Open(std::string& error)
    {
        // There is no close callback, so ov_clear leaves the file open and the destructor closes
        // it.
        const ov_callbacks callbacks{InputRead, InputSeek, nullptr, InputTell};
        if (ov_open_callbacks(&mInput, &mFile, nullptr, 0, callbacks) != 0) {
            error = "not a readable Ogg Vorbis stream";
            return false;
        }
        // Set before the format checks, so that a stream refused below is still cleared by the
        // destructor.
        mOpen = true;
        const vorbis_info* info = ov_info(&mFile, -1);
        if (!info || info->channels < 1 || info->rate < 1000 || info->rate > 192000) {
            error = "unsupported Ogg Vorbis stream";
            return false;
        }
        mRate = uint32_t(info->rate);
        return true;
    }

    uint32_t Rate() const override { return mRate; }

    // One decoder call may return far fewer frames than asked for, so the loop goes on until the
    // block is full or the stream ends.
    size_t Read(float* out, size_t frames) override
    {
        size_t done = 0;
        while (done < frames && !mFailed) {
            float** planes = nullptr;
            int section = 0;
            const long got = ov_read_float(&mFile, &planes, int(std::min<size_t>(frames - done, kDecodeStep)), &section);
            if (got == OV_HOLE)
                continue;  // a gap in the data: decoding goes on after it
            if (got <= 0) {
                // After damage, further calls return 0 at once until Rewind clears the flag.
                mFailed = got < 0;  // damaged data ends the stream like its end would
                break;
            }
            // Asked anew for each piece, since chained streams may change their channel count from
            // one section to the next.
            const int channels = ov_info(&mFile, section)->channels;
            for (long i = 0; i < got; ++i, ++done) {
                // Mono goes to both sides; of more than two channels the first two are kept.
                out[done * 2] = planes[0][i];
                out[done * 2 + 1] = planes[channels > 1 ? 1 : 0][i];
            }
        }
        return done;
    }

    bool Rewind() override
    {
        mFailed = false;
        return ov_seekable(&mFile) && ov_pcm_seek(&mFile, 0) == 0;
    }

private:
    VorbisInput mInput;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mFailed = false;
    uint32_t mRate = 0;
};

bool IsOgg(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

} // namespace

// mPos never passes the frame count. With 1000 frames and mPos at 900, a request for 256 copies
// 100 frames, that is 200 floats from index 1800, and the next call returns 0.
size_t MemoryPcmSource::Read(float* out, size_t frames)
{
    const size_t count = std::min(frames, mData->FrameCount() - mPos);
    std::copy_n(mData->frames.data() + mPos * 2, count * 2, out);
    mPos += count;
    return count;
}

bool MemoryPcmSource::Rewind()
{
    mPos = 0;
    return true;
}

std::unique_ptr<PcmSource> OpenPcmMemory(std::vector<uint8_t> bytes, std::string& error)
{
    if (IsOgg(bytes)) {
        VorbisInput input;
        input.bytes = std::move(bytes);
        auto source = std::make_unique<VorbisPcmSource>(std::move(input));
        if (!source->Open(error))
            return nullptr;
        return source;
    }
    auto data = std::make_shared<PcmData>();
    if (!ReadWav(bytes.data(), bytes.size(), *data, error))
        return nullptr;
    // Only the WAV path holds all its frames here. An Ogg source decodes bit by bit, and
    // DecodeWhole applies the limit to it while collecting.
    if (data->FrameCount() > kMaxDecodedFrames) {
        error = "sound too long";
        return nullptr;
    }
    return std::make_unique<MemoryPcmSource>(std::move(data));
}

std::unique_ptr<PcmSource> OpenPcmFile(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return nullptr;
    }
    char magic[4] = {};
    const bool ogg = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "OggS", 4) == 0;
    if (ogg) {
        // The signature was consumed by the test, and the decoder has to start at it. From here on
        // the source owns the file and closes it even when Open fails.
        std::rewind(file);
        VorbisInput input;
        input.file = file;
        auto source = std::make_unique<VorbisPcmSource>(std::move(input));
        if (!source->Open(error))
            return nullptr;
        return source;
    }
    // Anything else is read whole and decoded from memory.
    std::vector<uint8_t> bytes;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    // The limit is 28,800,000 * 8 = 230,400,000 bytes. An empty or larger file, or a failed ftell
    // (-1), leaves the buffer empty.
    if (size > 0 && size_t(size) <= kMaxDecodedFrames * 8) {
        bytes.resize(size_t(size));
        // Cut to what was really read, in case the read came up short.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return OpenPcmMemory(std::move(bytes), error);
}

bool DecodeWhole(std::vector<uint8_t> bytes, PcmData& out, std::string& error)
{
    std::unique_ptr<PcmSource> source = OpenPcmMemory(std::move(bytes), error);
    if (!source)
        return false;
    out.rate = source->Rate();
    out.frames.clear();
    std::vector<float> block(kDecodeStep * 2);
    for (;;) {
        const size_t got = source->Read(block.data(), kDecodeStep);
        if (got == 0)
            break;
        // Tested before the block is appended, so out never exceeds the limit. On this failure it
        // keeps the frames decoded so far.
        if (out.FrameCount() + got > kMaxDecodedFrames) {
            error = "sound too long";
            return false;
        }
        out.frames.insert(out.frames.end(), block.begin(), block.begin() + got * 2);
    }
    if (out.frames.empty()) {
        error = "no audio in the file";
        return false;
    }
    return true;
}

} // namespace tesk::sound
