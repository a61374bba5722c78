// The traditional zip stream cipher, for encrypted package members.
#include "tesk/core/ZipDecrypter.h"

#include <zlib.h>

namespace tesk::vfs {

namespace {

// The cipher's fixed starting keys and key-mixing multiplier.
constexpr uint32_t kStartKeys[3] = {305419896u, 591751049u, 878082192u};
constexpr uint32_t kKeyMultiplier = 134775813u;

// Table-driven CRC-32 step without the inversions zlib's crc32() applies before and after, so that
// function cannot replace it.
uint32_t CrcStep(uint32_t crc, unsigned char byte)
{
    return uint32_t(get_crc_table()[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

ZipDecrypter::ZipDecrypter(const char* password) : mKeys{kStartKeys[0], kStartKeys[1], kStartKeys[2]}
{
    for (; *password; ++password)
        Update(static_cast<unsigned char>(*password));
}

// Works in place; the keys carry over between calls, so bytes must arrive in stream order.
void ZipDecrypter::Decrypt(unsigned char* bytes, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        // At most 65535 * 65534, which still fits 32 bits.
        const uint32_t temp = (mKeys[2] & 0xFFFF) | 2;
        bytes[i] ^= static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
        // Must follow the XOR: the keys advance on the decrypted byte.
        Update(bytes[i]);
    }
}

void ZipDecrypter::Update(unsigned char plain)
{
    // Each key mixes in the one just updated, so the order matters.
    mKeys[0] = CrcStep(mKeys[0], plain);
    mKeys[1] = (mKeys[1] + (mKeys[0] & 0xFF)) * kKeyMultiplier + 1;
    mKeys[2] = CrcStep(mKeys[2], static_cast<unsigned char>(mKeys[1] >> 24));
}

}  // namespace tesk::vfs
