// Path folding, comparison and hashing; building Path values; the path string functions.
#include <gtest/gtest.h>

#include "tesk/core/Path.h"
#include "tesk/core/PathUtils.h"

using tesk::vfs::Path;

TEST(PathFold, TableFoldsOnlyTheListedBytes)
{
    // Goes through the whole table, so a byte folded by mistake fails as surely as one left out.
    // Besides A to Z and the slash, five high bytes fold to a partner; the others must map to
    // themselves.
    for (int c = 0; c < 256; ++c) {
        int expected = c;
        if (c >= 'A' && c <= 'Z')
            expected = c - 'A' + 'a';
        else if (c == '/')
            expected = '\\';
        else if (c == 0x83) expected = 0x81;
        else if (c == 0xA2) expected = 0xA1;
        else if (c == 0xB3) expected = 0xB2;
        else if (c == 0xB4) expected = 0xA5;
        else if (c == 0xBE) expected = 0xBD;
        EXPECT_EQ(tesk::kPathFold[c], expected) << c;
    }
}

TEST(PathFold, CompareAndEquals)
{
    EXPECT_EQ(tesk::PathCompare("Data/Levels/A.XML", "data\\levels\\a.xml"), 0);
    // These two bytes are not a pair in the fold table, so they stay different even though some
    // code pages treat them as upper and lower case of one letter.
    EXPECT_NE(tesk::PathCompare("\xC0", "\xE0"), 0);
    EXPECT_EQ(tesk::PathCompare("\x83", "\x81"), 0);
    EXPECT_LT(tesk::PathCompare("abc", "abd"), 0);
    EXPECT_GT(tesk::PathCompare("abc", "ab"), 0);
    EXPECT_GT(tesk::PathCompare("\xE0", "a"), 0);  // bytes compare unsigned
    EXPECT_EQ(tesk::PathCompareN("abcX", "ABCy", 3), 0);
    // The fourth character now counts, and X folds to x, which differs from y.
    EXPECT_NE(tesk::PathCompareN("abcX", "ABCy", 4), 0);
    EXPECT_EQ(tesk::PathCompareN("ab", "AB", 10), 0);  // stops at the common NUL
    EXPECT_TRUE(tesk::PathEquals("a/B", "A\\b"));
    // A trailing separator is an ordinary character to the comparison; callers that want both
    // forms equal must strip it first.
    EXPECT_FALSE(tesk::PathEquals("a", "a\\"));
    EXPECT_EQ(tesk::FirstSegmentLength("abc/def"), 3u);
    EXPECT_EQ(tesk::FirstSegmentLength("abc\\def"), 3u);
    EXPECT_EQ(tesk::FirstSegmentLength("abc"), 3u);
    EXPECT_EQ(tesk::FirstSegmentLength(""), 0u);
}

TEST(PathFold, HashValues)
{
    // h = h + ((F[c] + (h << 4)) ^ (h >> 8)); s = s + h; result s ^ (h >> 8) ^ h.
    size_t length = 99;
    EXPECT_EQ(tesk::PathHash("", &length), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(tesk::PathHash("a", &length), 0u);         // h = s = 97: s ^ h cancels
    EXPECT_EQ(length, 1u);
    // The last step is 1844 ^ (1747 >> 8) ^ 1747 = 1844 ^ 6 ^ 1747 = 481.
    EXPECT_EQ(tesk::PathHash("ab"), 481u);               // h = 97 + (98 + 1552) = 1747, s = 1844
    // Over the folded bytes 100, 97, 116, 97, h runs 100, 1797, 30664, 521310 and s ends at
    // 553871; 553871 ^ 2036 ^ 521310 = 1015845.
    EXPECT_EQ(tesk::PathHash("Data"), 1015845u);
    // Paths that compare equal must hash equal, so the hash has to read its bytes through the same
    // fold table as the comparison. A change to one without the other would break lookups by hash.
    EXPECT_EQ(tesk::PathHash("data\\levels\\a.xml"), tesk::PathHash("DATA/Levels/A.XML"));
    EXPECT_EQ(tesk::PathHash("\x83"), tesk::PathHash("\x81"));
    EXPECT_NE(tesk::PathHash("data\xC0.png"), tesk::PathHash("data\xE0.png"));
    EXPECT_NE(tesk::PathHash("ab"), tesk::PathHash("ba"));
}

TEST(PathValue, BuildingFromText)
{
    struct Case { const char* text; const char* expected; bool dot; int up; };
    // Leading "." and ".." steps leave the text and become the dot flag and the up-count, and a
    // trailing separator is dropped. A lone ".." has no separator after it, so it stays as text
    // with a count of 0. A leading separator is kept, turned into a backslash.
    const Case cases[] = {
        {"./a/b/", "a\\b", true, 0},
        {"../x", "x", false, 1},
        {"..\\..\\x/y", "x\\y", false, 2},
        {".\\../x", "x", true, 1},
        {"a/../b", "a\\..\\b", false, 0},   // only leading steps are interpreted
        {"a\\b\\", "a\\b", false, 0},
        {"", "", false, 0},
        {"..", "..", false, 0},
        {"/abs/x", "\\abs\\x", false, 0},
    };
    for (const Case& c : cases) {
        Path p(c.text);
        EXPECT_EQ(p.Text(), c.expected) << c.text;
        EXPECT_EQ(p.HasDotPrefix(), c.dot) << c.text;
        EXPECT_EQ(p.UpCount(), c.up) << c.text;
        EXPECT_FALSE(p.IsNative());
    }
    EXPECT_TRUE(Path("x", true).IsNative());
}

TEST(PathValue, EngineStringsInNormalFormAreShared)
{
    // This string already has backslashes throughout, so the Path shares its buffer instead of
    // building a new text. The price is that the trailing separator stays.
    nstd::string normal("a\\b\\");
    Path shared(normal);
    EXPECT_EQ(shared.Text(), "a\\b\\");  // taken over unchanged
    EXPECT_TRUE(shared.Text().SharesWith(normal));
    // The same characters given as a plain C string are rebuilt, and so lose the trailing
    // separator.
    EXPECT_EQ(Path("a\\b\\").Text(), "a\\b");
    // One forward slash is enough to rule out sharing: the text is rebuilt and trimmed.
    nstd::string slashed("a/b/");
    EXPECT_EQ(Path(slashed).Text(), "a\\b");
}

TEST(PathValue, JoinsConcatenationsAndUpCounts)
{
    Path res("res\\levels");
    // The up-count of the right side removes folders from the end of the left: one step takes away
    // "levels".
    EXPECT_EQ(Path(res / "../images/a.png").Text(), "res\\images\\a.png");
    EXPECT_EQ(Path(Path("objs") + ".xml").Text(), "objs.xml");
    EXPECT_EQ(Path(Path("a\\b\\c") / Path("../../x")).Text(), "a\\x");
    // Two steps up meet a single folder. One step consumes "a", and the other is left over as the
    // up-count of the result.
    Path up(Path("a") / Path("../../x"));
    EXPECT_EQ(up.Text(), "x");
    EXPECT_EQ(up.UpCount(), 1);
    EXPECT_EQ(Path(Path("a") / "/b").Text(), "a\\b");     // one leading separator skipped
    EXPECT_EQ(Path(Path("a\\") / "b").Text(), "a\\b");
    EXPECT_EQ(Path(Path("a") / "" / "b").Text(), "a\\b");  // empty pieces add nothing
    EXPECT_EQ(Path(Path("") / "b").Text(), "b");
    // The / operator binds tighter than +, so ".xml" is appended to the finished "lvl\\Scene"
    // without a separator.
    EXPECT_EQ(Path(Path("lvl") / nstd::string("Scene") + ".xml").Text(), "lvl\\Scene.xml");
    // The native flag comes from the first Path of the expression.
    EXPECT_TRUE(Path(Path("/tmp", true) / "x").IsNative());
    EXPECT_FALSE(Path(Path("tmp") / Path("x", true)).IsNative());
    // Up-counts saturate at the 6-bit limit.
    std::string many;
    for (int i = 0; i < 70; ++i)
        many += "../";
    // Six bits end at 63, so 70 steps must stay at the limit and not wrap round to 70 - 64 = 6.
    EXPECT_EQ(Path((many + "x").c_str()).UpCount(), Path::kMaxUpCount);
}

TEST(PathValue, TooLongTextsGiveAnEmptyPath)
{
    // A text of exactly kMaxLength still fits. One character more gives an empty path rather than
    // a cut one, which could name a different file; joins obey the same limit.
    std::string longText(Path::kMaxLength, 'a');
    EXPECT_EQ(Path(longText.c_str()).Text().size(), Path::kMaxLength);
    EXPECT_TRUE(Path((longText + "b").c_str()).empty());
    EXPECT_TRUE(Path(Path(longText.c_str()) / "b").empty());
}

TEST(PathValue, Folder)
{
    EXPECT_EQ(Path("a\\b\\c.txt").Folder().Text(), "a\\b");
    EXPECT_TRUE(Path("a\\b", true).Folder().IsNative());
    // The only separator is the leading one, so there is no folder to split off and the path comes
    // back unchanged.
    EXPECT_EQ(Path("\\x").Folder().Text(), "\\x");
    // A bare file name lies in the empty folder; the up-count still applies to it.
    Path bare("../scene.xml");
    EXPECT_TRUE(bare.Folder().empty());
    EXPECT_EQ(bare.Folder().UpCount(), 1);
    // The empty folder of a bare file name adds neither text nor a second separator to the join.
    EXPECT_EQ(Path(Path("levels\\a") / Path("scene.xml").Folder() / "img.png").Text(),
              "levels\\a\\img.png");
}

TEST(PathText, FolderFileNameAndSlashes)
{
    // Unlike Path::Folder, this keeps the final separator and leaves the slashes as they were.
    EXPECT_EQ(tesk::FolderOf("a/b\\c.txt"), "a/b\\");
    EXPECT_EQ(tesk::FolderOf("c.txt"), "");
    // The flag drops the last extension only, and on the next line a dot inside a folder name does
    // not count as one.
    EXPECT_EQ(tesk::FileNameOf("a\\b.c.txt", true), "b.c");
    EXPECT_EQ(tesk::FileNameOf("a.b\\c", true), "c");
    EXPECT_EQ(tesk::FileNameOf("a/b.c.txt", false), "b.c.txt");
    EXPECT_EQ(tesk::FileNameOf("plain", false), "plain");
    // An empty path stays empty, since a lone separator would turn "here" into the root.
    EXPECT_EQ(VFS::AddSlash(""), "");
    EXPECT_EQ(VFS::AddSlash("a/"), "a/");
    EXPECT_EQ(VFS::AddSlash("a"), "a\\");
    EXPECT_EQ(tesk::StripTrailingSlash("a\\"), "a");
    // Removes a single separator, not the whole run.
    EXPECT_EQ(tesk::StripTrailingSlash("a//"), "a/");
    EXPECT_EQ(tesk::StripTrailingSlash(""), "");
    // Spaces, tabs and line ends are trimmed at the end only; the next case keeps its leading
    // space.
    EXPECT_EQ(tesk::NormalizeSeparators("a/b\\c \t\r\n"), "a\\b\\c");
    EXPECT_EQ(tesk::NormalizeSeparators(" a/ "), " a\\");
}

TEST(PathText, Extensions)
{
    EXPECT_TRUE(tesk::HasExtension("pic.PNG", "png"));
    // The extension needs a dot before it, so a file merely called "png" has none, while ".png"
    // does.
    EXPECT_FALSE(tesk::HasExtension("png", "png"));
    EXPECT_TRUE(tesk::HasExtension(".png", "png"));
    EXPECT_FALSE(tesk::HasExtension("apng", "png"));

    struct Case { const char* path; const char* ext; const char* result; const char* old; };
    // Only a dot after the last separator starts an extension, so "a.d\\b" has none and gains one
    // at the end. "b." has an empty extension whose dot is reused, giving "b.txt" and not
    // "b..txt". An empty new extension takes the dot away too.
    const Case cases[] = {
        {"a\\b.png", "jpg", "a\\b.jpg", "png"},
        {"a\\b.png", "", "a\\b", "png"},
        {"a.d\\b", "xml", "a.d\\b.xml", ""},
        {"a.d\\b", "", "a.d\\b", ""},
        {"b.", "txt", "b.txt", ""},
        {"archive.tar.gz", "bz2", "archive.tar.bz2", "gz"},
    };
    for (const Case& c : cases) {
        nstd::string path(c.path);
        // The filler shows that the buffer is overwritten with an empty string when the path had
        // no extension.
        char old[8] = "junk";
        tesk::SetExtension(path, c.ext, old, sizeof old);
        EXPECT_EQ(path, c.result) << c.path;
        EXPECT_STREQ(old, c.old) << c.path;
    }
    nstd::string path("x.longextension");
    // Four bytes hold three characters and the NUL. The copy of the old extension is cut to fit,
    // yet the path still loses all of it.
    char small[4];
    tesk::SetExtension(path, "y", small, sizeof small);
    EXPECT_STREQ(small, "lon");
    EXPECT_EQ(path, "x.y");
}

TEST(PathText, Normalize)
{
    struct Case { const char* path; const char* base; const char* expected; };
    // The base is put in front unless the path names a drive. A ".." removes the folder before it,
    // reaching into the base if needed; with nothing left to remove it vanishes, but a ".."
    // already in the base is not cancelled, hence "..\\..\\x". A doubled separator restarts the
    // path at the root, dropping "base" and "a". A leading "." survives when the base is empty.
    const Case cases[] = {
        {"sounds/../music/a.ogg", "data\\", "data\\music\\a.ogg"},
        {"x.wav", "C:\\game", "C:\\game\\x.wav"},
        {"D:/y", "anything", "D:\\y"},
        {"..\\x", "", "x"},
        {"a/\\b", "base\\", "\\b"},
        {"./a/b", "", ".\\a\\b"},
        {"./a", "base", "base\\a"},
        {"../../x", "a\\b\\c", "a\\x"},
        {"../x", "..\\", "..\\..\\x"},
        {"a/..", "base", "base\\"},
        {"x/./y", "", "x\\y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VFS::Normalize(c.path, c.base), c.expected) << c.path << " on " << c.base;
}
