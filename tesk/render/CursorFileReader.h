// tesk::CursorFileReader: our checked reader of ".cur" and ".ani" pointer files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tesk/render/CursorFrames.h"

namespace tesk {

class CursorFileReader {
public:
    // Far larger than any real pointer file; a larger one is refused unread.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Reads a cursor file (an icon directory of cursor pictures) or an animated cursor (a
    // RIFF "ACON" file) held in memory. Every read is checked against the buffer; a file
    // that is malformed, truncated or asks for too much is refused with a log line naming
    // `name`, and `out` is left empty.
    static bool Read(const uint8_t* data, size_t size, const char* name, CursorFrames& out);
};

} // namespace tesk
