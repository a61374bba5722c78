// Fuzz target: the WAV reader and the Ogg Vorbis decoder, whole files and streamed reads.
#include "tesk/sound/PcmSource.h"
#include "tesk/sound/WavReader.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesk::sound::PcmData pcm;
    std::string error;
    tesk::sound::ReadWav(data, size, pcm, error);
    tesk::sound::DecodeWhole(std::vector<uint8_t>(data, data + size), pcm, error);
    // Streamed: read in small steps, rewind once and read again.
    if (auto source = tesk::sound::OpenPcmMemory(std::vector<uint8_t>(data, data + size), error)) {
        std::vector<float> block(2 * 257);
        for (int pass = 0; pass < 2; ++pass) {
            while (source->Read(block.data(), 257) == 257) {
            }
            if (!source->Rewind())
                break;
        }
    }
    return 0;
}
