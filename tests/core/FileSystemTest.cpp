// Host file-system wrappers: probing, sorted listing, folder creation and deletion.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "TempFolder.h"
#include "tesk/core/DirIterator.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathInfo.h"

namespace {

// Checks the host file-system wrappers against real temporary folders, with plain POSIX calls such
// as symlink and getcwd setting up or confirming the result. Engine only changes the string type
// and leaves the separators as they are, while EngineForm turns them into backslashes. List walks
// a DirIterator to its end and marks folders with a trailing slash, so one comparison covers
// order, names and kinds.
nstd::string Engine(const std::string& hostPath)
{
    nstd::string path(hostPath.c_str());
    return path;
}

// The engine form of a host path: '\' separators.
std::string EngineForm(std::string hostPath)
{
    for (char& c : hostPath)
        if (c == '/')
            c = '\\';
    return hostPath;
}

std::vector<std::string> List(const std::string& folder)
{
    std::vector<std::string> names;
    // The constructor already stands on the first entry, so the name is read before Next; an empty
    // or missing folder is not open and gives an empty list.
    for (tesk::DirIterator it(Engine(folder)); it.IsOpen(); it.Next())
        names.push_back(it.Name().str() + (it.GetKind() == tesk::DirIterator::kFolder ? "/" : ""));
    return names;
}

} // namespace

TEST(FileSystem, ProbeAndCreateFolders)
{
    TempFolder tmp;
    EXPECT_EQ(tesk::PathInfo(tmp.Path().c_str()).GetKind(), tesk::PathInfo::kFolder);
    EXPECT_EQ(tesk::PathInfo((tmp / "none").c_str()).GetKind(), tesk::PathInfo::kMissing);
    EXPECT_FALSE(tesk::PathInfo("").Exists());

    // Engine separators on the way in; every folder along the path is made.
    std::string deep = tmp.Path() + "\\a\\b/c";
    EXPECT_TRUE(tesk::CreateFolders(nstd::string(deep.c_str())));
    EXPECT_TRUE(tesk::PathInfo(deep.c_str()).IsFolder());
    EXPECT_TRUE(tesk::CreateFolders(nstd::string(deep.c_str())));  // already there
    // An empty path is a failure, while a folder that already exists counts as success.
    EXPECT_FALSE(tesk::CreateFolders(""));

    WriteWholeFile(tmp / "a/file.txt", "x");
    tesk::PathInfo file((tmp / "a/file.txt").c_str());
    EXPECT_TRUE(file.IsFile());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsFolder());
}

TEST(FileSystem, ListingIsSortedAndSkipsDotFolders)
{
    TempFolder tmp;
    // Created out of order, so the listing has to do the sorting.
    for (const char* name : {"b.txt", "A.txt", "..x", "c"})
        WriteWholeFile(tmp / name, "");
    mkdir((tmp / "Sub").c_str(), 0777);
    // Case is ignored and folders are not grouped: by plain bytes "Sub" would come before "b.txt".
    // The entries "." and ".." are left out, yet "..x" is an ordinary name and stays.
    EXPECT_EQ(List(tmp.Path()), (std::vector<std::string>{"..x", "A.txt", "b.txt", "c", "Sub/"}));

    tesk::DirIterator it;
    EXPECT_FALSE(it.Next(Engine(tmp / "missing")));
    EXPECT_FALSE(it.IsOpen());
    EXPECT_TRUE(List(tmp / "Sub").empty());
    ASSERT_TRUE(it.Next(Engine(tmp.Path())));
    // Folder() is the path as given plus a closing backslash; the slashes within it are not
    // converted.
    EXPECT_EQ(it.Folder().str(), tmp.Path() + "\\");
    it.Close();
    EXPECT_EQ(it.Name(), "");
    EXPECT_EQ(it.GetKind(), tesk::DirIterator::kNone);
}

TEST(FileSystem, DeletePathRecursiveNeverFollowsLinks)
{
    TempFolder outside, tmp;
    WriteWholeFile(outside / "keep.txt", "precious");
    std::string tree = tmp / "tree";
    ASSERT_TRUE(tesk::CreateFolders(Engine(tree + "/x/y")));
    WriteWholeFile(tree + "/x/y/f.txt", "1");
    WriteWholeFile(tree + "/g.txt", "2");
    // The link sits inside the tree and points to a folder outside it, so a deletion that followed
    // it would remove keep.txt.
    ASSERT_EQ(symlink(outside.Path().c_str(), (tree + "/x/link").c_str()), 0);

    EXPECT_TRUE(tesk::DeletePathRecursive(Engine(tree)));
    EXPECT_FALSE(tesk::PathInfo(tree.c_str()).Exists());
    EXPECT_EQ(ReadWholeFile(outside / "keep.txt"), "precious");

    // A link given directly is removed as a link.
    std::string link = tmp / "direct";
    ASSERT_EQ(symlink(outside.Path().c_str(), link.c_str()), 0);
    EXPECT_TRUE(tesk::DeletePathRecursive(Engine(link)));
    EXPECT_EQ(ReadWholeFile(outside / "keep.txt"), "precious");

    // Recursive deletion of a missing path succeeds, since nothing is left to remove, but the
    // single-item calls below report failure for it. An empty path is refused.
    EXPECT_TRUE(tesk::DeletePathRecursive(Engine(tmp / "missing")));
    EXPECT_FALSE(tesk::DeletePathRecursive(""));
    EXPECT_FALSE(tesk::DeleteFile(Engine(tmp / "missing")));
    EXPECT_FALSE(tesk::RemoveFolder(Engine(tmp / "missing")));
}

TEST(FileSystem, WorkingDir)
{
    TempFolder tmp;
    // The working folder belongs to the whole process, so it is saved here and set back at the end
    // for the tests that follow.
    nstd::string before = tesk::GetWorkingDir();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.find('/'), nstd::string::npos);  // engine form
    ASSERT_TRUE(tesk::SetWorkingDir(Engine(EngineForm(tmp.Path()))));
    char host[4096];
    ASSERT_NE(getcwd(host, sizeof host), nullptr);
    // Compared with what getcwd reports rather than with tmp.Path(), because the system may give
    // another spelling of the folder when a link lies on the way.
    EXPECT_EQ(tesk::GetWorkingDir().str(), EngineForm(host));
    EXPECT_FALSE(tesk::SetWorkingDir(Engine(tmp / "missing")));
    EXPECT_TRUE(tesk::SetWorkingDir(before));
}
