// Virtual file system: mount order, overrides, lookups, open flags, loose folders.
#include "VfsFixture.h"

#include "tesk/core/MP.h"

#include <unistd.h>

#include <thread>

namespace vfstest {
namespace {

using tesk::vfs::Resolve;

TEST_F(VfsTest, LaterPackagesLooseFilesAndOverlaysOverrideInOrder)
{
    // Mounted in byte order: "B.pak" < "a.pak" < "b.pak".
    PackageWriter(Paks() / "b.pak").Add("texts/a.xml", "b").Add("only-b.txt", "b");
    PackageWriter(Paks() / "a.pak").Add("texts/a.xml", "a").Add("texts/b.xml", "a").Add("only-a.txt", "a");
    PackageWriter(Paks() / "B.pak").Add("texts/a.xml", "B").Add("texts/b.xml", "B").Add("texts/c.xml", "B");
    // A file that is not a package must not make mounting the folder fail.
    WriteFile(Paks() / "notes.txt", "not a package");
    WriteFile(Dirs() / "texts/b.xml", "loose");
    PackageWriter(Paks() / "l10n.pak").Add("localized/de/texts/c.xml", "de").Add("localized/de/x.xml", "de-x");

    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    EXPECT_EQ(Contents("texts/a.xml"), "b");
    EXPECT_EQ(Contents("texts/b.xml"), "loose");
    EXPECT_EQ(Contents("texts/c.xml"), "B");
    EXPECT_EQ(Contents("only-a.txt"), "a");
    EXPECT_EQ(Contents("only-b.txt"), "b");

    // The overlay makes files below localized/de answer to their paths without that prefix, ahead
    // of the existing ones. Names it lacks, such as texts/a.xml, still come from below, and the
    // full path keeps working.
    tesk::vfs::AddOverlayRoot("localized\\de");
    EXPECT_EQ(Contents("texts/c.xml"), "de");
    EXPECT_EQ(Contents("x.xml"), "de-x");
    EXPECT_EQ(Contents("texts/a.xml"), "b");
    EXPECT_EQ(Contents("localized/de/texts/c.xml"), "de");
}

TEST_F(VfsTest, OverlayOfLooseFolderHidesPackageFile)
{
    PackageWriter(Paks() / "base.pak").Add("gui/menu.xml", "base");
    WriteFile(Dirs() / "localized/fr/gui/menu.xml", "fr");
    tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");
    EXPECT_EQ(Contents("gui/menu.xml"), "base");
    tesk::vfs::AddOverlayRoot("localized/fr");
    EXPECT_EQ(Contents("GUI\\Menu.XML"), "fr");

    // Eight roots in all: the tree root and seven overlays; later ones are refused.
    WriteFile(Dirs() / "localized/late/gui/menu.xml", "late");
    // The tree root and localized/fr already take two of the eight places, so six of these calls
    // fill the table and the seventh is refused, as is the one for localized/late.
    for (int i = 0; i < 7; ++i)
        tesk::vfs::AddOverlayRoot("localized/none");
    EXPECT_EQ(tesk::vfs::Instance()->RootCount(), tesk::vfs::MP::kMaxRoots);
    tesk::vfs::AddOverlayRoot("localized/late");
    EXPECT_EQ(Contents("gui/menu.xml"), "fr");
}

TEST_F(VfsTest, AFolderKeepsOneFileOfEachNameForLaterOverlays)
{
    // A later package replaces a folder's file of the same name, whether the index's entry for
    // that path is the replaced file itself or, after an overlay, another folder's file.
    PackageWriter(Paks() / "first.pak").Add("top/x.xml", "1").Add("top/y.xml", "1").Add("lang/top/x.xml", "L");
    // This package is kept out of the mounted folder so that it can be added by itself after the
    // first overlay. Its Y.XML differs from y.xml only in case and must still replace it.
    PackageWriter(root / "late" / "second.pak").Add("top/x.xml", "2").Add("top/Y.XML", "2");
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    tesk::vfs::AddOverlayRoot("lang");
    EXPECT_EQ(Contents("top/x.xml"), "L");
    ASSERT_TRUE(tesk::vfs::MountPak("late/second.pak", ""));
    tesk::vfs::AddOverlayRoot("top");
    // The overlay has to show what the folder top holds now. A result of "1" would mean the
    // replaced file was still listed, and "L" that the file from lang had leaked in.
    EXPECT_EQ(Contents("x.xml"), "2");
    EXPECT_EQ(Contents("y.xml"), "2");
}

TEST_F(VfsTest, LookupsFoldCaseAndSeparators)
{
    PackageWriter(Paks() / "p.pak").Add("properties/resources.xml", "pak");
    // The mixed case on disk matters where the host file system is case-sensitive: the lookup must
    // get from any spelling back to the real one.
    WriteFile(Dirs() / "Data/Levels/A.xml", "loose");
    tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");
    for (const char* name : {"Properties/Resources.XML", "PROPERTIES\\resources.xml", "./properties/resources.xml"})
        EXPECT_EQ(Contents(name), "pak") << name;
    for (const char* name : {"data\\levels\\a.XML", "DATA/LEVELS/A.xml", ".\\Data/Levels\\a.xml"})
        EXPECT_EQ(Contents(name), "loose") << name;
    // A folder, an empty name and a null name are all answered as missing.
    EXPECT_EQ(Contents("data/levels"), "<missing>");
    EXPECT_EQ(Contents(""), "<missing>");
    EXPECT_EQ(Contents(nullptr), "<missing>");
}

TEST_F(VfsTest, ReadsEveryCompressionMethodFromBothWriters)
{
    std::string big;
    // The text is the same on every run and long enough to exceed small read buffers. The product
    // stays below 160 million, well within an int.
    for (int i = 0; i < 20000; ++i)
        big += std::to_string(i * 7919 % 1013) + (i % 17 ? "," : "\n");
    PackageWriter(Paks() / "minizip.pak").Add("mz/stored.bin", big, 0).Add("mz/deflated.bin", big, Z_DEFLATED);
    WriteFile(root / "stage/tool/big.txt", big);
    WriteFile(root / "stage/tool/sub/one.txt", "1");
    ZipTool(root / "stage", Paks() / "tool-deflated.pak");
    // The folder is renamed between the two archives so that their paths differ. With equal paths
    // the package mounted later would hide the other, and one of the two methods would go unread.
    fs::rename(root / "stage/tool", root / "stage/tool0");
    ZipTool(root / "stage", Paks() / "tool-stored.pak", "-0");
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));

    for (const char* name : {"mz/stored.bin", "mz/deflated.bin", "tool/big.txt", "tool0/big.txt"})
        EXPECT_EQ(Contents(name), big) << name;
    EXPECT_EQ(Contents("tool/sub/one.txt"), "1");
    EXPECT_EQ(Contents("tool0/sub/one.txt"), "1");
}

TEST_F(VfsTest, PasswordProtectedPackage)
{
    const std::string longText(30000, 'w');
    WriteFile(root / "stage/secret.txt", "hidden words");
    WriteFile(root / "stage/long.txt", longText);
    ZipTool(root / "stage", Paks() / "locked.pak", "-P swordfish");
    // Streamed into the tool, the member gets its sizes after the data (the check byte
    // of the encryption header then comes from the time, not the CRC).
    std::string counted;
    for (int i = 1; i <= 3000; ++i)
        counted += std::to_string(i) + "\n";
    WriteFile(root / "counted.txt", counted);
    // The lone dash makes zip read its standard input and name the entry "-", which is why that
    // name is looked up below.
    const std::string streamed = "zip -q -P swordfish '" + (Paks() / "streamed.pak").string() + "' - < '" +
                                 (root / "counted.txt").string() + "'";
    ASSERT_EQ(std::system(streamed.c_str()), 0);

    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", "swordfish"));
    EXPECT_EQ(Contents("secret.txt"), "hidden words");
    EXPECT_EQ(Contents("long.txt"), longText);
    EXPECT_EQ(Contents("-"), counted);
    // Starting afresh drops the first mount; otherwise its readable entries could hide the effect
    // of the wrong password.
    tesk::vfs::Shutdown();
    tesk::vfs::Init();
    // Mounting succeeds even with the wrong password; the failure appears only when an entry is
    // read.
    ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", "wrong"));
    for (const char* name : {"secret.txt", "long.txt", "-"})
        EXPECT_EQ(Contents(name), "<missing>") << name;
}

TEST_F(VfsTest, OpenFlagsHidePackageEntriesFromWritesAndRealFileOpens)
{
    PackageWriter(Paks() / "p.pak").Add("in-pak.txt", "p");
    WriteFile(Dirs() / "Loose.txt", "l");
    tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");

    struct Case
    {
        const char* name;
        uint32_t flags;
        bool found;
    };
    // Of the four flag values, only 20 finds the package entry, while the loose file is found with
    // each of them.
    const Case cases[] = {
        {"in-pak.txt", 20, true}, {"in-pak.txt", 36, false}, {"in-pak.txt", 0x16, false}, {"in-pak.txt", 0x04, false},
        {"loose.txt", 20, true},  {"loose.txt", 36, true},   {"loose.txt", 0x16, true},   {"loose.txt", 0x04, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.name, c.flags), c.found) << c.name << " flags " << c.flags;

    nstd::string real;
    // For a loose file the resolved name leads to a real file that can be opened on the host,
    // whatever case was asked for. A package entry has no such file, so the name comes back
    // exactly as it was passed in.
    ASSERT_TRUE(Resolve("LOOSE.TXT", 36, &real));
    EXPECT_EQ(ReadFile(tesk::ToHostPath(real.c_str())), "l");
    ASSERT_TRUE(Resolve("In-Pak.txt", 20, &real));
    EXPECT_STREQ(real.c_str(), "In-Pak.txt");
}

TEST_F(VfsTest, EmptyFilesAndMissingFolders)
{
    PackageWriter(Paks() / "p.pak").Add("empty.txt", "").Add("folder/", "", 0);
    WriteFile(Dirs() / "empty-loose.txt", "");
    EXPECT_FALSE(tesk::vfs::MountDataDirs("missing"));
    EXPECT_FALSE(tesk::vfs::MountDataPaks("missing", ""));
    fs::create_directories(root / "nopaks");
    // A folder without packages mounts successfully, whereas a missing folder fails. Naming a
    // single absent package also reports success.
    EXPECT_TRUE(tesk::vfs::MountDataPaks("nopaks", ""));
    EXPECT_TRUE(tesk::vfs::MountPak("_datapaks/absent.pak", ""));
    tesk::vfs::MountDataPaks("_datapaks", "");
    tesk::vfs::MountDataDirs("_datadirs");

    // An empty package entry and a folder entry do not resolve, but an empty loose file opens and
    // reads as no bytes.
    EXPECT_FALSE(Resolve("empty.txt", 20));
    EXPECT_FALSE(Resolve("folder", 20));
    auto in = tesk::vfs::Open("empty-loose.txt", 20);
    ASSERT_TRUE(in && *in);
    EXPECT_EQ(ReadAll(*in), "");
}

TEST_F(VfsTest, NativePathsAndWrites)
{
    const fs::path file = root / "user" / "Profile.xml";
    fs::create_directories(file.parent_path());
    {
        // The stream lives in its own block so that it is flushed and closed before the file is
        // read back.
        auto out = tesk::vfs::OpenWrite(tesk::vfs::Path(file.c_str(), true), std::ios::binary);
        ASSERT_TRUE(out);
        *out << "saved";
    }
    EXPECT_EQ(ReadFile(file), "saved");
    EXPECT_TRUE(Resolve(file.c_str(), 8));
    EXPECT_TRUE(Resolve(file.c_str(), 28));
    EXPECT_EQ(Contents(file.c_str(), 28), "saved");
    EXPECT_FALSE(Resolve((root / "user/absent.xml").c_str(), 8));
    EXPECT_FALSE(tesk::vfs::OpenWrite(tesk::vfs::Path(""), std::ios::binary));
    // OpenWrite does not create missing folders, which is why the test makes the user folder
    // itself beforehand.
    EXPECT_FALSE(tesk::vfs::OpenWrite(tesk::vfs::Path((root / "no/such/folder/x").c_str()), std::ios::binary));
    fs::permissions(file, fs::perms::owner_read);
    if (::access(file.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(tesk::vfs::OpenWrite(tesk::vfs::Path(file.c_str()), std::ios::binary));
    }
}

TEST_F(VfsTest, LooseSymbolicLinksStayInsideTheMountedFolder)
{
    WriteFile(root / "outside/secret.txt", "secret");
    WriteFile(Dirs() / "inside.txt", "inside");
    fs::create_directories(Dirs() / "sub");
    fs::create_symlink(root / "outside/secret.txt", Dirs() / "escape.txt");
    fs::create_directory_symlink(root / "outside", Dirs() / "escape-dir");
    // This link to a file stays inside the mounted folder and is expected to work. The next one
    // links a folder into itself, so a listing that followed it would never run out of levels.
    fs::create_symlink(Dirs() / "inside.txt", Dirs() / "sub/alias.txt");
    fs::create_directory_symlink(Dirs() / "sub", Dirs() / "sub/loop");
    WriteFile(Dirs() / "deep/secret.txt", "deep");
    // The outside folder repeats the names deep/secret.txt and target.txt, so that after the swaps
    // below the paths still lead to existing files and a refusal cannot be mistaken for a missing
    // one.
    WriteFile(root / "outside/deep/secret.txt", "secret");
    WriteFile(Dirs() / "near/target.txt", "near");
    WriteFile(root / "outside/target.txt", "secret");
    fs::create_symlink("../near/target.txt", Dirs() / "sub/near.txt");
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));

    EXPECT_FALSE(Resolve("escape.txt", 20));
    EXPECT_FALSE(Resolve("escape-dir/secret.txt", 20));
    EXPECT_EQ(Contents("sub/alias.txt"), "inside");
    // A link to a folder is not entered even when it points inside the mounted one.
    EXPECT_FALSE(Resolve("sub/loop/alias.txt", 20));

    // A file swapped for an outward link after mounting is refused when opened, and so is a
    // file whose folder was swapped for one; a relative link that stays inside still reads.
    EXPECT_EQ(Contents("sub/near.txt"), "near");
    // The name is already known from mounting, so the target has to be checked again at the time
    // of opening.
    fs::remove(Dirs() / "inside.txt");
    fs::create_symlink(root / "outside/secret.txt", Dirs() / "inside.txt");
    EXPECT_EQ(Contents("inside.txt"), "<missing>");
    fs::remove_all(Dirs() / "deep");
    fs::create_directory_symlink(root / "outside/deep", Dirs() / "deep");
    EXPECT_EQ(Contents("deep/secret.txt"), "<missing>");
    // Here the link sub/near.txt itself is unchanged; the folder it passes through now leads
    // outside.
    fs::remove_all(Dirs() / "near");
    fs::create_directory_symlink(root / "outside", Dirs() / "near");
    EXPECT_EQ(Contents("sub/near.txt"), "<missing>");
}

TEST_F(VfsTest, LooseFoldersNestedTooDeepAreNotListed)
{
    // Fifteen folder levels below the mounted folder are listed, the sixteenth is not.
    std::vector<std::string> names;
    std::string relative;
    // The file at index n lies below n nested folders: index 0 is f.txt, index 2 is d/d/f.txt.
    // Index 15 is the last one listed.
    for (int depth = 0; depth <= 16; ++depth) {
        names.push_back(relative + "f.txt");
        WriteFile(Dirs() / names.back(), std::to_string(depth));
        relative += "d/";
    }
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    EXPECT_EQ(Contents(names[0].c_str()), "0");
    EXPECT_EQ(Contents(names[15].c_str()), "15");
    EXPECT_EQ(Contents(names[16].c_str()), "<missing>");
}

TEST_F(VfsTest, ConcurrentReadsOfOnePackageGetTheirOwnBytes)
{
    PackageWriter writer(Paks() / "p.pak");
    std::vector<std::string> bodies;
    for (int i = 0; i < 16; ++i) {
        // Each entry has its own letter and its own length, from 3000 to 4500 bytes, so bytes from
        // a wrong entry or a wrong size are noticed.
        bodies.push_back(std::string(3000 + i * 100, char('a' + i)));
        writer.Add("f" + std::to_string(i), bodies.back());
    }
    // This writer lives to the end of the test, so the package must be closed by hand before it is
    // mounted.
    writer.Close();
    tesk::vfs::MountDataPaks("_datapaks", "");

    std::vector<std::thread> readers;
    // Each thread counts mismatches in its own element, so no lock is needed, and the total is
    // checked after all have joined.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < 16; ++i)
                    wrong[t] += Contents(("f" + std::to_string(i)).c_str()) != bodies[i];
        });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(VfsTest, SeekingAnInMemoryEntry)
{
    PackageWriter(Paks() / "p.pak").Add("ten.bin", "0123456789");
    tesk::vfs::MountDataPaks("_datapaks", "");
    auto in = tesk::vfs::Open("ten.bin", 20);
    ASSERT_TRUE(in);
    in->seekg(0, std::ios::end);
    EXPECT_EQ(in->tellg(), 10);
    // Three back from the end at 10 is offset 7, which holds '7'.
    in->seekg(-3, std::ios::cur);
    EXPECT_EQ(in->get(), '7');
    in->seekg(4);
    EXPECT_EQ(in->get(), '4');
    // Offset 10 is the end and can be reached, but 11 lies beyond it and puts the stream into the
    // failed state.
    in->seekg(11);
    EXPECT_TRUE(in->fail());
}

}  // namespace
}  // namespace vfstest
