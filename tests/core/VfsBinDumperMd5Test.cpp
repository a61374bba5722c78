// Tests of the binary value dump and the archive that feeds it into an MD5 digest.
#include "tesk/core/VfsBinDumperMd5.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/VfsTheEnumInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Pins down the exact bytes of the binary dump, first through a plain stream and then through an
// MD5 digest. DumpRecord drives the archive through sections, attributes and tags, and the
// expected bytes contain values and counts but no names. A change in order, width or skipping of
// values therefore changes the digest.
const VFS::TheEnumInfo kBlendNames(0, 5, "\0add\0addinvsrc\0mul\0mulinvsrc\0mulinvdst");

// A record that uses every kind of value the dump covers.
void DumpRecord(VFS::IOArchive& ar)
{
    int number = -5;
    nstd::string title("ab");
    bool visible = true;
    float scale = 2.5f;
    unsigned short volume = 7;
    int blend = 3;
    int a = 1, b = 2;
    tesk::vector<int> keys;
    keys.push_back(10);
    keys.push_back(-1);
    tesk::vector<char> flags;
    flags.push_back(1);
    flags.push_back(0);
    flags.push_back(1);
    tesk::vector<int> collection(2);
    int unchanged = 4;

    ar.enterSection("Record");
    VFS::SerializeAttr(ar, "number", number, 0);
    VFS::SerializeAttr(ar, "unchanged", unchanged, 4);   // equal to its default: not dumped
    ar.enterTag("Title");
    // A string is dumped as a two-byte length and its characters: 0200 6162.
    VFS::SerializeValue(ar.values(), title);
    VFS::SerializeAttr(ar, "visible", visible, false);
    VFS::SerializeAttr(ar, "scale", scale, 1.0f);         // floats are left out
    VFS::SerializeAttr(ar, "volume", volume, static_cast<unsigned short>(100));
    ar.enterAttrib("blend");
    // The enum goes out as its four-byte number, 03000000, not as a name.
    VFS::SerializeEnum(ar.values(), kBlendNames, blend);
    ar.enterAttrib("pos");
    VFS::SerializeIntPair(ar.values(), a, b);
    ar.enterTag("Keys");
    // A vector starts with a four-byte count: 02000000, then 0a000000 and ffffffff.
    VFS::SerializeValue(ar.values(), keys);
    ar.enterTag("Flags");
    VFS::SerializeValue(ar.values(), flags);
    ar.enterSection("List");
    // Just the element count is dumped, which gives the closing 02000000.
    VFS::SerializeSizeAttr(ar, collection);
    ar.leaveSection();
    ar.leaveSection();
}

std::string Hex(const unsigned char* bytes, int n)
{
    std::string text;
    // Room for two hex digits and the terminating NUL.
    char digits[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

TEST(BinDumperMd5, DumpsValuesAsLittleEndianBytes)
{
    std::ostringstream bytes;
    VFS::ValueOutBin out(bytes);
    int i = -5;
    unsigned short u = 7;
    // Any nonzero flag should come out as the byte 01, so 5 is used rather than 1.
    char flag = 5;
    float f = 1.0f;
    EXPECT_EQ(out.ioInt(&i, 1), 1);
    EXPECT_EQ(out.ioUShort(&u, 1), 1);
    EXPECT_EQ(out.ioBool(&flag, 1), 1);
    // The float and the literal report success yet add no bytes, leaving 4 + 2 + 1 = 7.
    EXPECT_EQ(out.ioFloat(&f, 1), 1);
    EXPECT_EQ(out.ioLiteral(" , "), 1);
    const std::string s = bytes.str();
    EXPECT_EQ(Hex(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size())), "fbffffff070001");
}

TEST(BinDumperMd5, KnownRecordGivesKnownDigest)
{
    mbedtls_md5_context md5;
    mbedtls_md5_init(&md5);
    mbedtls_md5_starts_ret(&md5);
    const char prefix[] = "0123456789abcdefghi";
    // The length 19 leaves out the terminating NUL. The dumper continues this running digest
    // instead of starting its own.
    mbedtls_md5_update_ret(&md5, reinterpret_cast<const unsigned char*>(prefix), 19);
    {
        VFS::BinDumperMd5 dumper(md5);
        EXPECT_TRUE(dumper.isSaving());
        EXPECT_TRUE(dumper.isBinary());
        DumpRecord(dumper);
    }
    unsigned char digest[16];
    mbedtls_md5_finish_ret(&md5, digest);
    mbedtls_md5_free(&md5);
    // MD5 of the prefix and the 46 dump bytes
    // fbffffff 0200 6162 01 0700 03000000 01000000 02000000
    // 02000000 0a000000 ffffffff 03000000 010001 02000000.
    EXPECT_EQ(Hex(digest, 16), "661cd0793b618b8c6e3fd5fae56a560d");
}

} // namespace
