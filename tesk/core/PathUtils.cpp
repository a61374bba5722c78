// Path folding, comparison and hashing, and the string functions on path texts.
#include "tesk/core/PathUtils.h"

#include <cstring>

namespace tesk {

namespace {

// Compares, hashes and cuts path texts byte by byte, and resolves relative paths against a base
// folder. Comparison and hashing both read bytes through FoldPathByte; if one of them folded
// differently, equal paths would stop hashing alike. VFS::Normalize walks the path segment by
// segment while it edits a folder text that ends in a separator, then sends the joined result
// through NormalizeSeparators. The functions keep no state between calls, and those that take
// plain char pointers rely on a terminating NUL.
size_t LastSeparator(const nstd::string& path)
{
    for (size_t i = path.size(); i-- > 0;)
        if (IsPathSeparator(path[i]))
            return i;
    return nstd::string::npos;
}

bool IsTrailingBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool HasDrivePrefix(const nstd::string& path)
{
    return path.size() > 1 && path[1] == ':';
}

} // namespace

int PathCompare(const char* a, const char* b)
{
    return PathCompareN(a, b, SIZE_MAX);
}

int PathCompareN(const char* a, const char* b, size_t n)
{
    // Folded bytes are compared as unsigned values, so the sign gives the order: "A/b" and "a\b"
    // give 0, and "ab" against "abc" gives 0 - 99 = -99.
    for (size_t i = 0; i < n; ++i) {
        int x = FoldPathByte(a[i]);
        int y = FoldPathByte(b[i]);
        if (x != y)
            return x - y;
        // x equals y here, so this one test covers the end of both texts.
        if (x == 0)
            break;
    }
    return 0;
}

bool PathEquals(const char* a, const char* b)
{
    return PathCompare(a, b) == 0;
}

size_t FirstSegmentLength(const char* text)
{
    size_t n = 0;
    while (text[n] != '\0' && !IsPathSeparator(text[n]))
        ++n;
    return n;
}

uint32_t PathHash(const char* text, size_t* lengthOut)
{
    uint32_t h = 0, s = 0;
    size_t n = 0;
    // h mixes in each folded byte and s sums the values h goes through. An empty text gives 0, and
    // so does "A": h and s are both 97 and cancel out. A hash of 0 therefore cannot mean "no
    // text".
    for (; text[n] != '\0'; ++n) {
        h += (uint32_t(FoldPathByte(text[n])) + (h << 4)) ^ (h >> 8);
        s += h;
    }
    if (lengthOut != nullptr)
        *lengthOut = n;
    return s ^ (h >> 8) ^ h;
}

nstd::string StripTrailingSlash(const nstd::string& path)
{
    // Only one separator goes, so a text ending in two keeps one.
    if (!path.empty() && IsPathSeparator(path.back()))
        return path.SubString(0, path.size() - 1);
    return path;
}

nstd::string NormalizeSeparators(const nstd::string& path)
{
    size_t end = path.size();
    while (end > 0 && IsTrailingBlank(path[end - 1]))
        --end;
    nstd::string result = path.SubString(0, end);
    // Past this point the result holds at least one '/', so it is not empty and byte 0 exists.
    if (result.find('/') == nstd::string::npos)
        return result;
    char* bytes = result.At(0);
    for (size_t i = 0; i < end; ++i)
        if (bytes[i] == '/')
            bytes[i] = '\\';
    return result;
}

nstd::string FolderOf(const nstd::string& path)
{
    // The separator stays with the folder, so FolderOf plus the unstripped FileNameOf gives the
    // whole path again.
    size_t sep = LastSeparator(path);
    return sep == nstd::string::npos ? nstd::string() : path.SubString(0, sep + 1);
}

nstd::string FileNameOf(const nstd::string& path, bool stripExtension)
{
    size_t sep = LastSeparator(path);
    nstd::string name = sep == nstd::string::npos ? path : path.SubString(sep + 1);
    if (stripExtension) {
        // Searching the name alone keeps dots in folders out of it: "a.b\c" gives "c", and
        // "x.tar.gz" gives "x.tar".
        size_t dot = name.RFind('.');
        if (dot != nstd::string::npos)
            name = name.SubString(0, dot);
    }
    return name;
}

bool HasExtension(const nstd::string& path, const char* ext)
{
    size_t n = std::strlen(ext);
    // The path must be longer than ext, or tail[-1] would lie before its first byte.
    if (path.size() <= n)
        return false;
    const char* tail = path.c_str() + path.size() - n;
    return tail[-1] == '.' && PathCompare(tail, ext) == 0;
}

void SetExtension(nstd::string& path, const char* ext, char* oldExtOut, int oldExtSize)
{
    bool wantOld = oldExtOut != nullptr && oldExtSize > 0;
    if (wantOld)
        oldExtOut[0] = '\0';
    size_t i = path.size();
    while (i > 0 && path[i - 1] != '.' && !IsPathSeparator(path[i - 1]))
        --i;
    bool hasNewExt = ext != nullptr && ext[0] != '\0';
    // No dot in the file name: the scan reached the start or a separator, so a dot inside a folder
    // name is not taken for an extension.
    if (i == 0 || IsPathSeparator(path[i - 1])) {
        if (hasNewExt)
            path.Append(".").Append(ext);
        return;
    }
    size_t dot = i - 1;
    if (wantOld) {
        size_t n = std::min(path.size() - i, size_t(oldExtSize - 1));
        std::memcpy(oldExtOut, path.c_str() + i, n);
        oldExtOut[n] = '\0';
    }
    // With "a.xml", i is 2 and dot is 1: a new "ogg" keeps "a." and gives "a.ogg", while an empty
    // one leaves "a".
    path.Resize(hasNewExt ? i : dot);
    if (hasNewExt)
        path.Append(ext);
}

} // namespace tesk

namespace VFS {

namespace {

bool EndsWithSeparator(const nstd::string& text)
{
    return !text.empty() && tesk::IsPathSeparator(text.back());
}

// Drops the last component of a folder text that ends in a separator; ".." components
// stay and gain another "..\".
void DropLastFolder(nstd::string& folder)
{
    size_t end = folder.size() - 1;  // the final separator
    size_t sep = end;
    while (sep > 0 && !tesk::IsPathSeparator(folder[sep - 1]))
        --sep;
    if (nstd::string::view_type(folder.data() + sep, end - sep) == "..")
        folder.Append("..\\");
    else
        folder.Resize(sep);
}

} // namespace

nstd::string AddSlash(const nstd::string& path)
{
    if (path.empty() || EndsWithSeparator(path))
        return path;
    return path + '\\';
}

nstd::string Normalize(const nstd::string& path, const nstd::string& base)
{
    if (tesk::HasDrivePrefix(path))
        return tesk::NormalizeSeparators(path);
    nstd::string drive;
    nstd::string folder = base;
    // The drive is set aside so that ".." steps cannot remove it.
    if (tesk::HasDrivePrefix(base)) {
        drive = base.SubString(0, 2);
        folder = base.SubString(2);
    } else if (base.empty() && path.size() >= 2 && path[0] == '.' && tesk::IsPathSeparator(path[1])) {
        drive = ".\\";
    }
    if (!folder.empty() && !EndsWithSeparator(folder))
        folder.PushBack('\\');
    // The folder grows by the path's segments at most: room for them all at once.
    folder.Reserve(folder.size() + path.size() + 1);
    // The path is walked once, segment by segment: each segment is looked at and appended
    // once, so the work grows as the path does.
    nstd::string rest = path;
    // Only segments followed by a separator are resolved, so a final ".." gets one: "a/.." on base
    // "b" goes through "b\a\" and ends as "b\".
    if (rest.size() > 1 && rest.EndsWith(".."))
        rest.PushBack('/');
    const char* text = rest.c_str();
    size_t at = 0;
    for (;;) {
        size_t sep = tesk::FirstSegmentLength(text + at);
        if (at + sep == rest.size())
            break;
        const nstd::string::view_type component(text + at, sep);
        at += sep + 1;
        // An empty segment comes from a leading or doubled separator and restarts at the root:
        // "/b" on base "C:\a" gives "C:\b".
        if (component.empty()) {
            folder = "\\";
            break;
        }
        if (component == "..") {
            // DropLastFolder needs a folder that ends in a separator; on an empty one its size() -
            // 1 would wrap around.
            if (folder.empty())
                break;
            DropLastFolder(folder);
        } else if (component != ".") {
            folder.Append(component).PushBack('\\');
        }
    }
    return tesk::NormalizeSeparators(drive + folder + rest.SubString(at));
}

} // namespace VFS
