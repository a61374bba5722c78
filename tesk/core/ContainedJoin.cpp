// The contained join: untrusted relative paths are checked component by component.
#include "tesk/core/ContainedJoin.h"

#include <cstring>

#include "tesk/core/PathUtils.h"

namespace tesk::vfs {

namespace {

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Appends the checked components of text to clean, joined by '\'.
bool CollectComponents(const char* text, size_t length, nstd::string& clean)
{
    size_t start = 0;
    while (start <= length) {
        size_t end = start;
        while (end < length && !IsPathSeparator(text[end])) {
            if (IsControl(static_cast<unsigned char>(text[end])))
                return false;
            ++end;
        }
        size_t n = end - start;
        if (n == 0)
            return false;
        if (n == 2 && text[start] == '.' && text[start + 1] == '.')
            return false;
        bool current = n == 1 && text[start] == '.';
        if (!current) {
            if (!clean.empty())
                clean.PushBack('\\');
            clean.Append(text + start, n);
        }
        start = end + 1;
    }
    return true;
}

} // namespace

bool ContainedJoin(const Path& base, const char* relative, Path& out)
{
    if (relative == nullptr)
        return false;
    size_t length = std::strlen(relative);
    if (length == 0 || IsPathSeparator(relative[0]))
        return false;
    if (length > 1 && relative[1] == ':')
        return false;
    nstd::string clean;
    if (!CollectComponents(relative, length, clean) || clean.empty())
        return false;
    if (base.Text().size() + 1 + clean.size() > Path::kMaxLength)
        return false;
    out = base / clean;
    return true;
}

bool ContainedJoin(const Path& base, const nstd::string& relative, Path& out)
{
    // An engine string may hold a NUL inside: that is a control character too.
    if (std::strlen(relative.c_str()) != relative.size())
        return false;
    return ContainedJoin(base, relative.c_str(), out);
}

} // namespace tesk::vfs
