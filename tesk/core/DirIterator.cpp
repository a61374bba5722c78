// Folder enumeration over opendir: the whole listing is read and sorted up front.
#include "tesk/core/DirIterator.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tesk/core/FileSystem.h"
#include "tesk/core/PathUtils.h"

namespace tesk {

namespace {

bool IsDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Folded order first, so that the listing does not depend on letter case; the exact
// bytes break ties.
bool EntryBefore(const std::string& a, const std::string& b)
{
    // If the folded comparison gives 0 for "A.txt" and "a.txt", byte order puts "A.txt" first;
    // without this tie-break std::sort could leave them either way round.
    int folded = PathCompare(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

bool DirIterator::Next(const nstd::string& folder)
{
    Close();
    mFolder = VFS::AddSlash(folder);
    std::string host = ToHostPath(mFolder.c_str());
    // opendir fails on an empty path, so an empty host path is listed as the current folder.
    DIR* dir = opendir(host.empty() ? "." : host.c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir)) {
        struct stat info;
        // stat follows symbolic links, so a link to a folder counts as kFolder; an entry whose
        // stat fails, such as a dangling link, stays listed as kFile.
        bool isFolder = stat((host + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (isFolder && IsDotEntry(entry->d_name))
            continue;
        mEntries.push_back({entry->d_name, isFolder ? kFolder : kFile});
    }
    closedir(dir);
    std::sort(mEntries.begin(), mEntries.end(),
              [](const Entry& a, const Entry& b) { return EntryBefore(a.name, b.name); });
    // Set before Advance, which closes the iterator again when the listing is empty.
    mOpen = true;
    return Advance();
}

bool DirIterator::Next()
{
    return mOpen && Advance();
}

bool DirIterator::Advance()
{
    if (mNext >= mEntries.size()) {
        Close();
        return false;
    }
    // mNext is one past the current entry: with two entries it reads 2 after the second, and the
    // next call closes.
    const Entry& entry = mEntries[mNext++];
    mName = nstd::string(entry.name.data(), entry.name.size());
    mKind = entry.kind;
    return true;
}

// Leaves mFolder alone, so Folder() still names the last folder after the end or a failed opendir.
void DirIterator::Close()
{
    mEntries.clear();
    mNext = 0;
    mOpen = false;
    mName = nstd::string();
    mKind = kNone;
}

} // namespace tesk
