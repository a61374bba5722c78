// Fuzz target: the pointer file reader, cursor files and animated cursors alike.
#include "tesk/render/CursorFileReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesk::CursorFrames frames;
    tesk::CursorFileReader::Read(data, size, "fuzz", frames);
    return 0;
}
