// The content files told not sound in this run.
#include "tesk/core/UnsoundFiles.h"

#include "tesk/core/ContentErrors.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

namespace tesk {

namespace {

// Bounded, since content names files without end: past it a file is not marked, and the names
// pointing into it are told as before.
constexpr std::size_t kMostFilesKept = 4096;

// The line a file is marked from; kIncomplete for a file marked incomplete only.
constexpr int kIncomplete = std::numeric_limits<int>::max();

std::mutex gLock;
std::map<std::string, int>& Files()
{
    // Lives for the life of the process: loading threads may ask while the program ends.
    static std::map<std::string, int>* files = new std::map<std::string, int>();
    return *files;
}

// Marks the key from the line on (kIncomplete: a mark that leaves the file's own names told).
void Mark(std::string key, int line)
{
    std::lock_guard<std::mutex> lock(gLock);
    std::map<std::string, int>& files = Files();
    const auto found = files.find(key);
    if (found != files.end())
        found->second = std::min(found->second, line);
    else if (files.size() < kMostFilesKept)
        files.emplace(std::move(key), line);
}

// The file as one key: "/" between parts, no "./" part nor empty part, lower case.
std::string FileKey(std::string_view file)
{
    const std::string path = ReportedPath(file);
    std::string key;
    key.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const bool partStart = key.empty() || key.back() == '/';
        if (partStart && path[i] == '/' && !key.empty())
            continue;
        if (partStart && path.compare(i, 2, "./") == 0) {
            ++i;
            continue;
        }
        const char c = path[i];
        key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

} // namespace

void MarkFileUnsound(std::string_view file, int line)
{
    if (file.empty())
        return;
    Mark(FileKey(file), std::clamp(line, 0, kIncomplete - 1));
}

bool FileToldUnsound(std::string_view file, int line)
{
    if (file.empty())
        return false;
    const std::string key = FileKey(file);
    std::lock_guard<std::mutex> lock(gLock);
    const std::map<std::string, int>& files = Files();
    const auto found = files.find(key);
    if (found != files.end() && found->second != kIncomplete && (line <= 0 || found->second <= line))
        return true;
    // A folder told missing holds every file below it.
    for (size_t slash = key.find('/'); slash != std::string::npos && slash + 1 < key.size();
         slash = key.find('/', slash + 1)) {
        const auto folder = files.find(key.substr(0, slash + 1));
        if (folder != files.end() && folder->second != kIncomplete)
            return true;
    }
    return false;
}

void MarkFileIncomplete(std::string_view file)
{
    if (!file.empty())
        Mark(FileKey(file), kIncomplete);
}

bool FileToldIncomplete(std::string_view file)
{
    if (file.empty())
        return false;
    const std::string key = FileKey(file);
    std::lock_guard<std::mutex> lock(gLock);
    return Files().count(key) != 0;
}

void ForgetUnsoundFiles()
{
    std::lock_guard<std::mutex> lock(gLock);
    Files().clear();
}

NameResolver::Lookup PointingInto(std::string file, NameResolver::Lookup lookup)
{
    return [file = std::move(file), lookup = std::move(lookup)](const NameUse& use, std::string& where) {
        if (FileToldUnsound(file))
            return NameFound::kUnsound;
        const NameFound found = lookup(use, where);
        if (found == NameFound::kMissing && FileToldIncomplete(file))
            return NameFound::kUnsound;
        return found;
    };
}

} // namespace tesk
