// Write beside, flush, rename over: the one way saved files reach the disk.
#include "tesk/core/SafeSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"

namespace tesk {

namespace {

// Both SaveFileSafely overloads produce a complete, flushed temporary file and hand it to Replace,
// which runs the check, the rename and the folder flush. One overload writes the bytes through its
// own descriptor; the other lets the caller's function make the file and then reopens it to flush
// it. Errors are turned into a SaveResult by Failed, and errno is copied before any close or
// unlink, since those calls may change it. The temporary name depends only on the target, so saves
// of one target must not overlap.
constexpr const char* kTemporarySuffix = ".tmp";
constexpr mode_t kFileMode = 0666;  // the user's umask decides, as for any new file

SaveResult Failed(const char* step, const std::string& file, int error)
{
    SaveResult result;
    result.outcome = SaveResult::kFailed;
    // The error is 0 when an encoder reports failure without setting errno.
    result.cause = error != 0 ? std::strerror(error) : "unknown error";
    result.step = std::string("could not ") + step + " " + file;
    result.reason = result.step + ": " + result.cause;
    TESK_LOG << "SAVE: " << result.reason << '\n';
    return result;
}

// The folder of a host path, for flushing the rename itself; "." for a bare name.
std::string FolderOf(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For a file directly under the root, substr would give an empty name that cannot be opened.
    return slash == 0 ? "/" : host.substr(0, slash);
}

// Flushes the written file to the disk; errno on failure.
bool SyncFile(const std::string& host)
{
    // A read-only descriptor is enough, because fsync flushes the file's data whichever descriptor
    // wrote it.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The new file is complete and on disk: it replaces the target.
SaveResult Replace(const nstd::string& path, const std::string& temporary, const std::string& target,
                   const ReplaceCheck& check)
{
    // An empty check means go ahead; calling an empty std::function would throw.
    if (check && !check(path)) {
        SaveResult result;
        result.outcome = SaveResult::kStopped;
        return result;
    }
    // The temporary file lies in the target's own folder because rename does not work across file
    // systems.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed("replace", target, error);
    }
    // The rename itself reaches the disk with its folder; a failure here loses nothing.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    SaveResult result;
    result.outcome = SaveResult::kSaved;
    return result;
}

} // namespace

std::string SaveTemporaryPath(const nstd::string& path) { return ToHostPath(path.c_str()) + kTemporarySuffix; }

SaveResult SaveFileSafely(const nstd::string& path, const std::string& bytes, const ReplaceCheck& check)
{
    const std::string target = ToHostPath(path.c_str());
    const std::string temporary = SaveTemporaryPath(path);
    // O_TRUNC clears what a stopped or interrupted save left under this name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return Failed("create", temporary, errno);
    size_t done = 0;
    // write may take only part of the bytes: if 6 of 10 are taken, the next call starts at offset
    // 6. With no bytes the loop is skipped and an empty file is saved.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO is reported, and stopping here avoids an endless
        // loop.
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return Failed("write", temporary, error);
        }
        done += static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Failed("flush", temporary, error);
    }
    // close can still report a delayed write error, so the target is not replaced before it
    // succeeds.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed("close", temporary, error);
    }
    return Replace(path, temporary, target, check);
}

SaveResult SaveFileSafely(const nstd::string& path, const std::function<bool(const std::string& hostPath)>& write,
                          const ReplaceCheck& check)
{
    const std::string target = ToHostPath(path.c_str());
    const std::string temporary = SaveTemporaryPath(path);
    // Cleared so that an error left by an earlier call is not reported as the encoder's.
    errno = 0;
    if (!write(temporary)) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed("write", temporary, error);
    }
    if (!SyncFile(temporary)) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed("flush", temporary, error);
    }
    return Replace(path, temporary, target, check);
}

} // namespace tesk
