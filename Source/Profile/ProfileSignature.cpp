// The signing digest of the player list and the profiles.
#include "Profile/ProfileSignature.h"

#include "tesk/core/VfsSaverXml.h"
#include "tesk/misc/AppProps.h"

#include <sstream>

namespace ProfileSignature {

// Signs values by running MD5 over a key followed by whatever the caller feeds, and gives the sum
// as hex text. The constructor feeds the key first, so values passed through Feed, FeedInt or
// Context() follow it, and their order counts as much as their content. Finish closes the MD5 run,
// so it comes once, after the last value.
nstd::string Key()
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance())
        return props->GetString(kKeyProperty, kDefaultKey);
    return nstd::string(kDefaultKey);
}

Digest::Digest()
{
    mbedtls_md5_init(&mContext);
    mbedtls_md5_starts_ret(&mContext);
    const nstd::string key = Key();
    Feed(key.data(), key.size());
}

Digest::~Digest() { mbedtls_md5_free(&mContext); }

void Digest::Feed(const void* bytes, size_t count)
{
    if (count > 0)
        mbedtls_md5_update_ret(&mContext, static_cast<const unsigned char*>(bytes), count);
}

// Low byte first whatever the machine's byte order: 258 is fed as 02 01 00 00.
void Digest::FeedInt(int value)
{
    const unsigned bits = static_cast<unsigned>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    Feed(bytes, sizeof bytes);
}

nstd::string Digest::Finish()
{
    unsigned char sum[16];
    mbedtls_md5_finish_ret(&mContext, sum);
    std::istringstream input(std::string(reinterpret_cast<const char*>(sum), sizeof sum));
    std::ostringstream output;
    VFS::HexEncode(input, output);
    return nstd::string(output.str());
}

} // namespace ProfileSignature
