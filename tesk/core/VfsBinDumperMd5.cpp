// The writing archive that feeds a binary dump of a record into an MD5 digest.
#include "tesk/core/VfsBinDumperMd5.h"

namespace VFS {

BinDumperMd5::BinDumperMd5(mbedtls_md5_context& digest) : mBuffer(digest), mStream(&mBuffer), mValues(mStream) {}

BinDumperMd5::DigestBuffer::int_type BinDumperMd5::DigestBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const unsigned char byte = static_cast<unsigned char>(traits_type::to_char_type(c));
    mbedtls_md5_update_ret(&mDigest, &byte, 1);
    return c;
}

std::streamsize BinDumperMd5::DigestBuffer::xsputn(const char* s, std::streamsize n)
{
    if (n > 0)
        mbedtls_md5_update_ret(&mDigest, reinterpret_cast<const unsigned char*>(s), static_cast<size_t>(n));
    return n;
}

} // namespace VFS
