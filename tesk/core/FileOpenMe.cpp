// Opening a document or link with the host's "open" action, limited to safe targets.
#include "tesk/core/FileOpenMe.h"

#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

namespace tesk {
namespace {

// A shell result above this value is a success.
constexpr int kLastShellFailure = 32;
// The code the default handler and a refusal give.
constexpr int kShellSuccess = 33;
constexpr int kShellRefused = 0;
// Longest internet-shortcut file read, and longest link taken from it.
constexpr std::streamsize kMaxShortcutBytes = 16 * 1024;
constexpr size_t kMaxLinkBytes = 2048;

int LogOnlyOpen(const char* target)
{
    TESK_LOG << "open \"" << target << "\"\n";
    return kShellSuccess;
}

std::atomic<ShellOpenHandler> gHandler{&LogOnlyOpen};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    }
    return true;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && StartsWithNoCase(text.c_str() + text.size() - n, suffix);
}

// The "URL=" line of an internet-shortcut file, when it names an http(s) link.
bool LinkOfShortcutFile(const std::string& hostPath, char* out, unsigned outSize)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::string line;
    std::streamsize read = 0;
    while (read < kMaxShortcutBytes && std::getline(in, line)) {
        read += static_cast<std::streamsize>(line.size()) + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (StartsWithNoCase(line.c_str(), "url="))
            return ShellLinkOf(line.c_str() + 4, out, outSize);
    }
    return false;
}

int HandOver(const char* target, const std::string& hostPath)
{
    char link[kMaxLinkBytes];
    if (ShellLinkOf(target, link, sizeof link))
        return gHandler.load()(link);
    if (!hostPath.empty()) {
        if (EndsWithNoCase(hostPath, ".url"))
            return LinkOfShortcutFile(hostPath, link, sizeof link) ? gHandler.load()(link) : kShellRefused;
        return gHandler.load()(hostPath.c_str());
    }
    return kShellRefused;
}

} // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler)
{
    return gHandler.exchange(handler ? handler : &LogOnlyOpen);
}

bool ShellLinkOf(const char* target, char* out, unsigned outSize)
{
    if (!target || outSize == 0)
        return false;
    const char* rest = nullptr;
    const char* scheme = nullptr;
    for (const char* s : {"https", "http"}) {
        const size_t n = std::strlen(s);
        if (StartsWithNoCase(target, s) && target[n] == ':' &&
            (target[n + 1] == '/' || target[n + 1] == '\\') && (target[n + 2] == '/' || target[n + 2] == '\\')) {
            scheme = s;
            rest = target + n + 3;
            break;
        }
    }
    if (!scheme || !*rest)
        return false;
    std::string link = std::string(scheme) + "://";
    for (const char* p = rest; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Blanks, quotes and control characters could change what the host's opener does.
        if (c <= ' ' || c == '"' || c == '\'' || c == '`' || c == 0x7f)
            return false;
        link += (c == '\\') ? '/' : static_cast<char>(c);
    }
    if (link.size() + 1 > outSize)
        return false;
    std::memcpy(out, link.c_str(), link.size() + 1);
    return true;
}

bool FileOpenMe(const char* path, unsigned flags)
{
    if (!path)
        return false;
    std::string hostPath;
    if (flags & kOpenMeResolve) {
        nstd::string real;
        if (!vfs::Resolve(path, vfs::kOpenRead | vfs::kOpenRealFile, &real))
            return false;
        hostPath = ToHostPath(real.c_str());
    }
    const int code = HandOver(path, hostPath);
    // A failed or refused open is a failure for every caller; quiet only skips the report.
    if (code >= 0 && code <= kLastShellFailure) {
        if (!(flags & kOpenMeQuiet)) {
            TESK_LOG << "FileOpenMe( " << path << " ) failed with code = " << code << '\n';
            ShowReport("DBG_MSGBOX", "", false);
        }
        return false;
    }
    return true;
}

} // namespace tesk
