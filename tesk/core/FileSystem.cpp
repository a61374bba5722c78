// File and folder functions over POSIX: create, delete, working folder.
#include "tesk/core/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tesk/core/DirIterator.h"
#include "tesk/core/PathUtils.h"

namespace tesk {

namespace {

// New folders are open to the user's umask, as the host's own tools make them.
constexpr mode_t kFolderMode = 0777;

void MakeFolder(const nstd::string& path, size_t length)
{
    std::string host = ToHostPath(path.SubString(0, length).c_str());
    if (!host.empty())
        mkdir(host.c_str(), kFolderMode);  // "already exists" and other errors are ignored
}

} // namespace

std::string ToHostPath(const char* path)
{
    std::string host = path != nullptr ? path : "";
    for (char& c : host)
        if (c == '\\')
            c = '/';
    return host;
}

bool CreateFolders(const nstd::string& path)
{
    if (path.empty())
        return false;
    size_t start = 0;
    if (IsPathSeparator(path[0]))
        start = 1;
    else if (path.size() >= 2 && path[0] == '.' && IsPathSeparator(path[1]))
        start = 2;
    for (size_t i = start; i < path.size(); ++i)
        if (IsPathSeparator(path[i]))
            MakeFolder(path, i);
    MakeFolder(path, path.size());
    return true;
}

bool DeleteFile(const nstd::string& path)
{
    return !path.empty() && unlink(ToHostPath(path.c_str()).c_str()) == 0;
}

bool RemoveFolder(const nstd::string& path)
{
    return !path.empty() && rmdir(ToHostPath(path.c_str()).c_str()) == 0;
}

bool DeletePathRecursive(const nstd::string& path)
{
    if (path.empty())
        return false;
    struct stat info;
    if (lstat(ToHostPath(path.c_str()).c_str(), &info) != 0)
        return errno == ENOENT;
    // lstat: a link to a folder is removed as a link; what it points to stays.
    if (!S_ISDIR(info.st_mode))
        return DeleteFile(path);
    nstd::string folder = VFS::AddSlash(path);
    std::vector<nstd::string> names;
    for (DirIterator it(folder); it.IsOpen(); it.Next())
        names.push_back(it.Name());
    for (const nstd::string& name : names)
        DeletePathRecursive(folder + name);
    return RemoveFolder(path);
}

nstd::string GetWorkingDir()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return nstd::string();
        buffer.resize(buffer.size() * 2);
    }
    for (char* c = buffer.data(); *c != '\0'; ++c)
        if (*c == '/')
            *c = '\\';
    return nstd::string(buffer.data());
}

bool SetWorkingDir(const nstd::string& path)
{
    return !path.empty() && chdir(ToHostPath(path.c_str()).c_str()) == 0;
}

} // namespace tesk
