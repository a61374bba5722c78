// The engine's road for content errors: the application's hook, or the log.
#include "tesk/core/ContentErrors.h"

#include "tesk/core/Debug.h"
#include "tesk/core/UnsoundFiles.h"

#include <atomic>
#include <mutex>
#include <set>

namespace tesk {

namespace {
std::atomic<ContentErrorHook> gHook{nullptr};
}

ContentErrorHook SetContentErrorHook(ContentErrorHook hook)
{
    return gHook.exchange(hook);
}

void ReportContentError(const char* text)
{
    if (ContentErrorHook hook = gHook.load())
        hook(text);
    else
        TESK_LOG << "Content error: " << text << '\n';
}

} // namespace tesk

namespace tesk {

std::string ReportedPath(std::string_view path)
{
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

std::string ContentErrorIn(std::string_view file, std::string_view what)
{
    std::string text = ReportedPath(file);
    text += ": ";
    text += what;
    return text;
}

std::string ContentErrorAt(std::string_view file, int line, int column, std::string_view what)
{
    std::string text = ReportedPath(file);
    text += ", line " + std::to_string(line);
    if (column > 0)
        text += ", column " + std::to_string(column);
    text += ": ";
    text += what;
    return text;
}

std::string NamesNothing(std::string_view file, int line, std::string_view kind, std::string_view name,
                         std::string_view where)
{
    std::string text = ReportedPath(file);
    if (line > 0)
        text += ", line " + std::to_string(line);
    text += ": ";
    text += kind;
    // A name that is a path may have been read into the engine's "\\" form.
    text += " \"";
    text += ReportedPath(name);
    text += "\" names nothing";
    if (!where.empty()) {
        text += ' ';
        text += ReportedPath(where);
    }
    return text;
}

namespace {
// What was told, by file, kind and name; bounded, since content names without end: past the
// bound a name is told each time it is met (the error list counts the repeats).
constexpr std::size_t kMostNamesKept = 4096;
std::mutex gNamesToldLock;
std::set<std::string>& NamesTold()
{
    static std::set<std::string> told;
    return told;
}

// What a report of a name (or a word) in a file is kept by.
std::string TellingKey(std::string_view file, std::string_view kind, std::string_view name)
{
    std::string key(file);
    key += '\0';
    key += kind;
    key += '\0';
    key += name;
    return key;
}

// Whether what the key names is told now for the first time (and keeps it).
bool FirstTelling(std::string key)
{
    std::lock_guard<std::mutex> lock(gNamesToldLock);
    std::set<std::string>& told = NamesTold();
    if (told.count(key) != 0)
        return false;
    if (told.size() < kMostNamesKept)
        told.insert(std::move(key));
    return true;
}
} // namespace

bool ReportNamesNothing(std::string_view file, int line, std::string_view kind, std::string_view name,
                        std::string_view where)
{
    return ReportContentErrorOnce(TellingKey(file, kind, name), NamesNothing(file, line, kind, name, where));
}

bool ReportContentErrorOnce(std::string key, const std::string& text)
{
    if (!FirstTelling(std::move(key)))
        return false;
    ReportContentError(text.c_str());
    return true;
}

bool ReportNotANumber(std::string_view file, int line, std::string_view text, std::string_view what,
                      std::string_view form)
{
    // The element's attributes its reader then passed over are its reader's choice, not the author's fault.
    FirstTelling(TellingKey(ReportedPath(file), "word at", std::to_string(line)));
    std::string key(file);
    key += ":" + std::to_string(line) + ":" + std::string(what) + ":" + std::string(text);
    const std::string report =
        ContentErrorAt(file, line, 0, "\"" + std::string(text) + "\" in " + std::string(what) + " is not a " + std::string(form));
    return ReportContentErrorOnce(std::move(key), report);
}

std::string NoneOf(std::string_view file, int line, std::string_view kind, std::string_view word,
                   std::string_view words)
{
    std::string text = ReportedPath(file);
    if (line > 0)
        text += ", line " + std::to_string(line);
    text += ": ";
    text += kind;
    text += " \"";
    text += word;
    text += "\" is none of: ";
    text += words;
    return text;
}

bool ReportNoneOf(std::string_view file, int line, std::string_view kind, std::string_view word,
                  std::string_view words)
{
    // Kept apart from the names: a kind's word may be a name kind's too.
    std::string wordKind("word ");
    wordKind += kind;
    FirstTelling(TellingKey(ReportedPath(file), "word at", std::to_string(line)));
    return ReportContentErrorOnce(TellingKey(file, wordKind, word), NoneOf(file, line, kind, word, words));
}

bool WordToldAt(std::string_view file, int line)
{
    const std::string key = TellingKey(ReportedPath(file), "word at", std::to_string(line));
    std::lock_guard<std::mutex> lock(gNamesToldLock);
    return NamesTold().count(key) != 0;
}

void ForgetNamesTold()
{
    std::lock_guard<std::mutex> lock(gNamesToldLock);
    NamesTold().clear();
    ForgetUnsoundFiles();
}

std::string CutErrorText(std::string_view text, std::size_t max)
{
    static constexpr std::string_view kCutMark = "...";
    if (text.size() <= max)
        return std::string(text);
    std::size_t keep = max > kCutMark.size() ? max - kCutMark.size() : 0;
    // Back to the start of a sequence: continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
        --keep;
    std::string cut(text.substr(0, keep));
    cut += kCutMark;
    return cut;
}

} // namespace tesk
