// The pak file interface over the virtual file system: handles, seeking, reading, the end.
#include "core/VfsFixture.h"

#include "tesk/_fendle/PakInterface.h"

namespace vfstest {
namespace {

// Drives the C-style pak calls against a small package that each test finds mounted. A test opens
// a member, then passes the one handle through reads, seeks and tells; the handle carries the
// position, so every expectation depends on the calls before it. The last test shuts the virtual
// file system down to get at a second interface.
class PakInterfaceTest : public VfsTest
{
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // The writer is a temporary, gone before the mount on the next line looks for packages.
        PackageWriter(Paks() / "p.pak").Add("data/ten.bin", "0123456789").Add("data/line.txt", "a line\n");
        ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    }
};

TEST_F(PakInterfaceTest, ReadsSeeksAndTellsOnAPackageMember)
{
    PakFile* file = PakFOpen("Data\\TEN.bin", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[16] = {};
    EXPECT_EQ(PakFRead(bytes, 1, 10, file), 10u);
    EXPECT_EQ(std::string(bytes, 10), "0123456789");
    EXPECT_EQ(PakFTell(file), 10);
    EXPECT_EQ(PakFSeek(file, 0, 2), 0);
    EXPECT_EQ(PakFTell(file), 10);
    // Origin 1 counts from the current position: 10 - 3 = 7, so the next character is '7'.
    EXPECT_EQ(PakFSeek(file, -3, 1), 0);
    EXPECT_EQ(PakFGetC(file), '7');
    // One past the ten-byte end is refused, while offset 10 itself was reached above.
    EXPECT_EQ(PakFSeek(file, 11, 0), -1);
    EXPECT_EQ(PakFSeek(file, 2, 0), 0);
    EXPECT_EQ(PakFGetC(file), '2');
    EXPECT_EQ(PakFClose(file), 0);
}

TEST_F(PakInterfaceTest, WholeItemsAndTheEndOfTheFile)
{
    PakFile* file = PakFOpen("data/ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[12];
    // Three items of 4 need 12 bytes; only two whole ones fit, yet the position still moves over
    // the odd bytes to 10.
    EXPECT_EQ(PakFRead(bytes, 4, 3, file), 2u);
    EXPECT_EQ(PakFTell(file), 10);
    EXPECT_EQ(PakFGetC(file), -1);
    EXPECT_NE(PakFEof(file), 0);

    PakInterface* pak = GetPakInterface();
    EXPECT_EQ(PakFSeek(file, 9, 0), 0);
    // Seeking clears the end mark that the failed read had set.
    EXPECT_EQ(PakFEof(file), 0);
    EXPECT_EQ(PakFGetC(file), '9');
    EXPECT_EQ(pak->UnGetC('9', file), '9');
    EXPECT_EQ(PakFGetC(file), '9');
    char line[8];
    EXPECT_EQ(pak->FGetS(line, sizeof line, file), nullptr);
    wchar_t wide[8];
    EXPECT_EQ(pak->FGetWS(wide, 8, file), nullptr);
    PakFClose(file);
}

TEST_F(PakInterfaceTest, MissingFilesNativePathsAndAddPak)
{
    EXPECT_EQ(PakFOpen("data/absent.bin", "rb"), nullptr);

    WriteFile(root / "native.txt", "native");
    PakFile* file = PakFOpen(tesk::vfs::Path((root / "native.txt").c_str(), true), "rb");
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(PakFRead(bytes, 1, 8, file), 6u);
    EXPECT_EQ(PakFClose(file), 0);

    PackageWriter(root / "extra" / "more.pak").Add("more.txt", "more");
    EXPECT_TRUE(GetPakInterface()->AddPak("extra/more.pak"));
    file = PakFOpen("more.txt", "r");
    ASSERT_NE(file, nullptr);
    PakFClose(file);
}

TEST_F(PakInterfaceTest, HandlesOfAnotherInterfaceArePassedOn)
{
    PakInterface* vfs = GetPakInterface();
    tesk::vfs::Shutdown();
    PakInterface* base = GetPakInterface();
    EXPECT_NE(vfs, base);
    EXPECT_FALSE(base->AddPak("_datapaks/p.pak"));

    // A record that belongs to neither interface is refused by both.
    PakFile stranger{nullptr};
    EXPECT_EQ(vfs->FClose(&stranger), -1);
    EXPECT_EQ(vfs->FTell(&stranger), -1);
    EXPECT_EQ(vfs->FRead(nullptr, 1, 1, &stranger), 0u);
    EXPECT_EQ(vfs->FEof(&stranger), 0);
    // Undoes the Shutdown above, so the test does not leave the file system down.
    tesk::vfs::Init();
}

}  // namespace
}  // namespace vfstest
