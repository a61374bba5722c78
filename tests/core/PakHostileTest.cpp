// Zip packages built to hurt: escaping names, impossible sizes, truncation, bad data.
#include "VfsFixture.h"

namespace vfstest {
namespace {

using tesk::vfs::Resolve;

TEST_F(VfsTest, MemberNamesThatEscapeAreNotRegistered)
{
    // Each entry breaks one naming rule: a parent step, a root, a drive, an empty part, a control
    // character. In the last one \t is an escape, so the name is "tab", a real tab character and
    // "here.txt".
    const char* hostile[] = {"../evil.txt",  "a/../../evil.txt",  "/abs.txt", "\\abs2.txt",
                             "C:/drive.txt", "a//empty-part.txt", "a/..",     "tab\there.txt"};
    PackageWriter writer(Paks() / "p.pak");
    for (const char* name : hostile)
        writer.Add(name, "bad");
    // Names past the reader's buffer are refused whole, never cut or left unterminated.
    const std::string longName = std::string(1025, 'n');
    const std::string longerName = std::string(4000, 'n');
    writer.Add(longName, "bad").Add(longerName, "bad");
    // The boundary pair: a name of 1024 characters must still be registered, while the one of 1025
    // above is refused.
    writer.Add(std::string(1024, 'k'), "kept");
    writer.Add("good/ok.txt", "ok");
    // The named writer stays in scope, so it is closed by hand before the mount reads the package.
    writer.Close();
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));

    EXPECT_EQ(Contents("good/ok.txt"), "ok");
    EXPECT_EQ(Contents(std::string(1024, 'k').c_str()), "kept");
    EXPECT_FALSE(Resolve(longName.c_str(), 20));
    // Asks for the first 1024 characters of the refused name, which would resolve had the reader
    // cut the name to its buffer instead of dropping it.
    EXPECT_FALSE(Resolve(longName.substr(0, 1024).c_str(), 20));
    for (const char* name : hostile)
        EXPECT_FALSE(Resolve(name, 20)) << name;
    // The names the hostile ones would get if the reader repaired them by stripping "../", the
    // root or the drive, or by merging double separators. Refused has to mean absent under the
    // repaired name too.
    for (const char* name : {"evil.txt", "abs.txt", "abs2.txt", "drive.txt", "a/empty-part.txt", "../evil.txt"})
        EXPECT_FALSE(Resolve(name, 20)) << name;
}

TEST_F(VfsTest, ImpossibleDeclaredSizesAreRefusedBeforeAllocation)
{
    const std::string text = "small text";
    const std::string packed = Deflate(text);
    // The deflated members share the same bytes and CRC, so the declared size alone decides.
    // stored-lie.bin claims 11 bytes for a stored text of 10, and huge64.bin claims 1 TiB, more
    // than a 32-bit size field can hold. The mount itself must still succeed and keep honest.bin.
    PackageWriter(Paks() / "p.pak")
        .AddRaw("bomb.bin", packed, Z_DEFLATED, 0xFFFFFFF0ull, Crc(text))
        .AddRaw("stored-lie.bin", text, 0, text.size() + 1, Crc(text))
        .AddRaw("huge64.bin", packed, Z_DEFLATED, 1ull << 40, Crc(text))
        .AddRaw("honest.bin", packed, Z_DEFLATED, text.size(), Crc(text));
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    EXPECT_FALSE(Resolve("bomb.bin", 20));
    EXPECT_FALSE(Resolve("stored-lie.bin", 20));
    EXPECT_FALSE(Resolve("huge64.bin", 20));
    EXPECT_EQ(Contents("honest.bin"), text);
}

TEST_F(VfsTest, DamagedMembersReadAsErrorsNotShortSuccess)
{
    const std::string text(5000, 'x');
    const std::string packed = Deflate(text);
    std::string garbled = packed;
    // Flips bits in every third byte from index 2 on, so the stream keeps its length but no longer
    // decodes to the text.
    for (std::size_t i = 2; i < garbled.size(); i += 3)
        garbled[i] = char(garbled[i] ^ 0x5A);
    PackageWriter(Paks() / "p.pak")
        .AddRaw("bad-crc.bin", text, 0, text.size(), Crc(text) ^ 1)
        .AddRaw("bad-crc-deflated.bin", packed, Z_DEFLATED, text.size(), Crc(text) + 7)
        .AddRaw("longer-than-data.bin", packed, Z_DEFLATED, text.size() + 100, Crc(text))
        .AddRaw("garbled.bin", garbled, Z_DEFLATED, text.size(), Crc(text))
        .AddRaw("fine.bin", packed, Z_DEFLATED, text.size(), Crc(text));
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    for (const char* name : {"bad-crc.bin", "bad-crc-deflated.bin", "longer-than-data.bin", "garbled.bin"}) {
        // The directory entry looks plausible, so the name resolves. The damage shows when the
        // data is read, and Open must then give null rather than a stream that ends early or holds
        // wrong bytes.
        EXPECT_TRUE(Resolve(name, 20)) << name;
        EXPECT_EQ(tesk::vfs::Open(name, 20), nullptr) << name;
    }
    EXPECT_EQ(Contents("fine.bin"), text);
}

TEST_F(VfsTest, TruncatedPackages)
{
    PackageWriter writer(root / "whole.zip");
    // Even members are stored and odd ones deflated, each filled with its own letter, so bytes
    // taken from a neighbour would be noticed.
    for (int i = 0; i < 20; ++i)
        writer.Add("m" + std::to_string(i), std::string(2000, char('a' + i)), i % 2 ? Z_DEFLATED : 0);
    writer.Close();
    const std::string whole = ReadFile(root / "whole.zip");

    // Cut anywhere before the end record: the package is not a zip archive any more.
    for (std::size_t keep : {std::size_t(0), std::size_t(3), whole.size() / 2, whole.size() - 30}) {
        // A zip end record without a comment takes 22 bytes, so dropping the last 30 removes it
        // whole together with the tail of the directory.
        WriteFile(Paks() / "cut.pak", whole.substr(0, keep));
        EXPECT_FALSE(tesk::vfs::MountPak("_datapaks/cut.pak", "")) << keep;
    }
    // Member data cut out while the directory survives: offsets point at the wrong bytes.
    const std::size_t dataCut = 3000;
    // Keeps bytes 0 to 999 and everything from 4000 on. The hole starts inside m0, and later
    // members now lie 3000 bytes before their recorded offsets.
    WriteFile(Paks() / "holed.pak", whole.substr(0, 1000) + whole.substr(1000 + dataCut));
    // The result is ignored on purpose: refusing the package and mounting it are both acceptable.
    // What must hold is that a member which opens gives exactly its own bytes.
    tesk::vfs::MountPak("_datapaks/holed.pak", "");
    for (int i = 0; i < 20; ++i) {
        const std::string name = "m" + std::to_string(i);
        auto in = tesk::vfs::Open(name.c_str(), 20);
        if (in) {
            EXPECT_EQ(ReadAll(*in), std::string(2000, char('a' + i))) << name;
        }
    }
}

TEST_F(VfsTest, DeclaredMemberCountBeyondThePackageIsCapped)
{
    PackageWriter(root / "whole.zip").Add("one.txt", "1").Add("two.txt", "2");
    std::string bytes = ReadFile(root / "whole.zip");
    // The end record keeps the member counts at offsets 8 and 10.
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    for (std::size_t at : {end + 8, end + 10}) {
        // Little-endian FE FF makes both counts 65534 for a package of two members. 0xFFFF is
        // avoided because in zip it refers to a zip64 record.
        bytes[at] = char(0xFE);
        bytes[at + 1] = char(0xFF);
    }
    WriteFile(Paks() / "many.pak", bytes);
    tesk::vfs::MountDataPaks("_datapaks", "");
    EXPECT_EQ(Contents("one.txt"), "1");
    EXPECT_EQ(Contents("two.txt"), "2");
}

}  // namespace
}  // namespace vfstest
