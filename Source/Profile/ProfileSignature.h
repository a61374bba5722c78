// The digest that signs the player list and the profiles: MD5 over the signing key and a
// binary dump of the signed values, written as 32 hex digits.
#pragma once

#include "tesk/core/nstd_string.h"

#include <mbedtls/md5.h>

namespace ProfileSignature {

// The application property that holds the signing key; changing it invalidates every
// saved profile, which is then moved aside.
constexpr const char* kKeyProperty = "ProfileSignatureKey";
// The key used when the property is not set (19 ASCII letters and digits).
constexpr const char* kDefaultKey = "VantrelProfileSeal7";

// The key in force: the property's text when it holds one, else the default.
nstd::string Key();

// An MD5 digest that starts with the key; values are fed into Context() by a binary
// dumper archive or directly, and Finish gives the hex text.
class Digest {
public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    mbedtls_md5_context& Context() { return mContext; }
    void Feed(const void* bytes, size_t count);
    void FeedInt(int value);
    // Two hex digits per digest byte, the digit of the low four bits first.
    nstd::string Finish();

private:
    mbedtls_md5_context mContext;
};

} // namespace ProfileSignature
