// The writing archive that feeds a binary dump of a record into an MD5 digest.
#pragma once

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsValueOutBin.h"

#include <mbedtls/md5.h>

#include <ostream>
#include <streambuf>

namespace VFS {

// Names and section structure contribute nothing: every section, attribute and tag
// operation succeeds without effect, and only the values reach the digest. The caller
// starts and finishes the digest.
class BinDumperMd5 final : public IOArchive {
public:
    explicit BinDumperMd5(mbedtls_md5_context& digest);

    bool isLoading() const override { return false; }
    bool isBinary() const override { return true; }

    const char* tagName() const override { return ""; }
    bool atSectionEnd() override { return true; }
    bool enterSection(const char*) override { return true; }
    bool enterNextSection() override { return true; }
    bool leaveSection() override { return true; }
    bool enterAttrib(const char*) override { return true; }
    bool resetSection() override { return true; }
    using IOArchive::enterTag;
    bool enterTag(const char*) override { return true; }
    ValueIOStream& values() override { return mValues; }

private:
    // Unbuffered: every byte is in the digest as soon as it is written.
    class DigestBuffer final : public std::streambuf {
    public:
        explicit DigestBuffer(mbedtls_md5_context& digest) : mDigest(digest) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        mbedtls_md5_context& mDigest;
    };

    DigestBuffer mBuffer;
    std::ostream mStream;
    ValueOutBin mValues;
};

} // namespace VFS
