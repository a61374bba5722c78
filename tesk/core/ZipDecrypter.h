// The traditional zip stream cipher, for encrypted package members.
#pragma once

#include <cstdint>

namespace tesk::vfs {

// Three keys stepped by every plain byte; the password primes them.
class ZipDecrypter
{
public:
    // Bytes of the encryption header in front of a member's data; its last byte
    // repeats a known byte of the member, so a wrong password is caught early.
    static constexpr uint64_t kHeaderBytes = 12;

    explicit ZipDecrypter(const char* password);
    void Decrypt(unsigned char* bytes, uint64_t count);

private:
    void Update(unsigned char plain);

    uint32_t mKeys[3];
};

}  // namespace tesk::vfs
