// A folder of loose files mounted as a source of the virtual file system.
#include "tesk/core/DirPak.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

#include "tesk/core/DirIterator.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"

namespace tesk::vfs {

namespace {

// Folders nested deeper than this below a mounted folder are not listed.
constexpr int kMaxFolderDepth = 15;
// Loose files are real files: no open flag hides them.
constexpr uint32_t kNoMask = 0;

// The path with every symbolic link resolved; empty when it does not resolve.
std::string ResolvedPath(const std::string& hostPath)
{
    char* resolved = ::realpath(hostPath.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool LeadsInside(const std::string& realFolder, const std::string& hostPath)
{
    const std::string resolved = ResolvedPath(hostPath);
    return !resolved.empty() && resolved.compare(0, realFolder.size(), realFolder) == 0;
}

// Opens a file below the folder without leaving it: the kernel resolves the path and refuses
// ".." or a symbolic link that would lead out (and absolute links). -1 when it refuses, when the
// file is missing, or on a system without this call.
int OpenBeneath(int folderFd, const std::string& relative)
{
#ifdef SYS_openat2
    if (folderFd < 0)
        return -1;
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    return int(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
#else
    (void)folderFd;
    (void)relative;
    return -1;
#endif
}

// An input stream that owns an open file descriptor.
class DescriptorStream : public std::istream
{
public:
    explicit DescriptorStream(int fd) : std::istream(nullptr), mBuffer(fd, std::ios::in | std::ios::binary)
    {
        rdbuf(&mBuffer);
    }

private:
    __gnu_cxx::stdio_filebuf<char> mBuffer;
};

// Recursive listing of one mounted folder into relative file paths.
class FolderWalk
{
public:
    FolderWalk(const nstd::string& pakName, const std::string& realFolder) : mPakName(pakName), mRealFolder(realFolder)
    {}

    // Marks a folder as being listed; false when it already is (a link loop).
    bool Enter(const struct stat& folder)
    {
        for (const auto& [device, inode] : mOpenFolders)
            if (device == folder.st_dev && inode == folder.st_ino)
                return false;
        mOpenFolders.emplace_back(folder.st_dev, folder.st_ino);
        return true;
    }

    void Walk(const std::string& hostFolder, const std::string& relative, int depth)
    {
        DirIterator it;
        for (bool more = it.Next(nstd::string(hostFolder.c_str())); more; more = it.Next())
            Visit(hostFolder + it.Name().c_str(), relative + it.Name().c_str(), depth);
    }

    std::vector<std::string> files;

private:
    void Visit(const std::string& hostPath, const std::string& relative, int depth)
    {
        struct stat st
        {
        };
        if (::lstat(hostPath.c_str(), &st) != 0)
            return;
        if (S_ISLNK(st.st_mode) && (!LeadsInside(mRealFolder, hostPath) || ::stat(hostPath.c_str(), &st) != 0)) {
            LogPakProblem(mPakName, "has a symbolic link that leads outside it", relative.c_str());
            return;
        }
        if (S_ISREG(st.st_mode))
            files.push_back(relative);
        else if (S_ISDIR(st.st_mode))
            VisitFolder(st, hostPath, relative, depth);
    }

    void VisitFolder(const struct stat& st, const std::string& hostPath, const std::string& relative, int depth)
    {
        if (depth >= kMaxFolderDepth) {
            LogPakProblem(mPakName, "has folders nested too deep", relative.c_str());
        } else if (!Enter(st)) {
            LogPakProblem(mPakName, "has a folder link that loops back on itself", relative.c_str());
        } else {
            Walk(hostPath + "/", relative + "/", depth + 1);
            mOpenFolders.pop_back();
        }
    }

    const nstd::string& mPakName;
    const std::string& mRealFolder;
    std::vector<std::pair<dev_t, ino_t>> mOpenFolders;
};

}  // namespace

std::unique_ptr<DirPak> DirPak::Create(const nstd::string& name, const Path& folder, Pak* next)
{
    std::string host = ToHostPath(folder.c_str());
    std::string real = ResolvedPath(host);
    struct stat st
    {
    };
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    if (host.empty() || host.back() != '/')
        host += '/';
    if (real.back() != '/')
        real += '/';

    std::unique_ptr<DirPak> pak(new DirPak(name, folder, std::move(host), std::move(real), next));
    pak->mFolderFd = ::open(pak->mRealFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    FolderWalk walk(pak->Name(), pak->mRealFolder);
    walk.Enter(st);
    walk.Walk(pak->mHostFolder, std::string(), 0);
    pak->mCount = walk.files.size();
    pak->mEntries.reset(new Entry[pak->mCount]);
    for (size_t i = 0; i < pak->mCount; ++i) {
        pak->mEntries[i].owner = pak.get();
        pak->mEntries[i].relative = std::move(walk.files[i]);
    }
    return pak;
}

DirPak::DirPak(const nstd::string& name, const Path& folder, std::string hostFolder, std::string realFolder, Pak* next)
    : Pak(name, kNoMask, kNoMask, next), mFolder(folder), mHostFolder(std::move(hostFolder)),
      mRealFolder(std::move(realFolder))
{}

DirPak::~DirPak()
{
    if (mFolderFd >= 0)
        ::close(mFolderFd);
}

void DirPak::RegisterAll(MP& mp)
{
    for (size_t i = 0; i < mCount; ++i)
        mp.RegisterFile(mEntries[i], nstd::string(mEntries[i].relative.c_str()));
}

std::shared_ptr<std::istream> DirPak::OpenEntry(const PakEntry& pakEntry)
{
    const auto& entry = static_cast<const Entry&>(pakEntry);
    // The file may have been replaced by an outward link after mounting: the kernel refuses
    // to leave the folder, and whatever it refuses is checked the slow way, with every link
    // resolved (links inside the folder may be absolute).
    const int fd = OpenBeneath(mFolderFd, entry.relative);
    if (fd >= 0)
        return std::make_shared<DescriptorStream>(fd);
    const std::string hostPath = mHostFolder + entry.relative;
    if (!LeadsInside(mRealFolder, hostPath)) {
        LogPakProblem(Name(), "has a file that now leads outside it", entry.relative.c_str());
        return nullptr;
    }
    return std::make_shared<std::ifstream>(hostPath, std::ios::in | std::ios::binary);
}

bool DirPak::RealPath(const PakEntry& pakEntry, nstd::string& out) const
{
    const auto& entry = static_cast<const Entry&>(pakEntry);
    out = Path(mFolder / entry.relative.c_str()).Text();
    return true;
}

}  // namespace tesk::vfs
