// Names that content files give: their record, their lookup and the completeness check's log.
#include "tesk/core/ContentNames.h"

#include "tesk/core/ContentErrors.h"
#include "tesk/core/UnsoundFiles.h"

#include <atomic>
#include <mutex>

namespace tesk {

namespace {

// Points at a NameUses its caller owns, so that object must outlive the CollectNames that set
// this. Null means that names read on this thread have nowhere to go.
thread_local NameUses* tCollecting = nullptr;
thread_local const NameKind* tDeclared = nullptr;

// The open log, if any. Entries are bounded: a read log is for tests over known content.
constexpr std::size_t kMostLogEntries = 1 << 18;
// Read without the lock as a quick filter; the entries themselves are touched only under gLogLock.
std::atomic<bool> gLogOpen{false};
std::mutex gLogLock;
std::vector<ReadLogEntry>& LogEntries()
{
    static std::vector<ReadLogEntry>* entries = new std::vector<ReadLogEntry>();
    return *entries;
}

void Log(ReadLogEntry entry)
{
    std::lock_guard<std::mutex> lock(gLogLock);
    std::vector<ReadLogEntry>& entries = LogEntries();
    // Past 262144 entries, further ones are dropped silently.
    if (entries.size() < kMostLogEntries)
        entries.push_back(std::move(entry));
}

} // namespace

bool IsName(const NameKind& kind)
{
    // Kinds are compared by address, not by word: another NameKind whose word is "text" still
    // counts as a name.
    return &kind != &kText && &kind != &kNumber;
}

std::string Words::Told() const
{
    std::string told(mList);
    if (mFormName != nullptr) {
        told += ", ";
        told += mFormName;
    }
    return told;
}

bool CheckWord(const Words& words, std::string_view word, std::string_view file, int line)
{
    if (word.empty() || words.Has(word))
        return true;
    ReportNoneOf(file, line, words.Kind().word, word, words.Told());
    return false;
}

void NameUses::Add(NameUse use)
{
    // The first name past 65536 is reported with its own file; later ones are dropped without a
    // word.
    if (mUses.size() >= kMostUses) {
        if (!mOverflowTold)
            ReportContentError((use.file + ": more names than are checked; the rest go unchecked").c_str());
        mOverflowTold = true;
        return;
    }
    mUses.push_back(std::move(use));
}

CollectNames::CollectNames(NameUses& uses)
    : mOuter(tCollecting)
{
    tCollecting = &uses;
}

CollectNames::~CollectNames()
{
    // Collectors nest like a stack, so they must end in reverse order on the thread that made
    // them.
    tCollecting = mOuter;
}

void RecordName(const NameKind& kind, std::string_view name, std::string_view file, int line, std::string_view scope)
{
    if (name.empty() || !IsName(kind))
        return;
    if (tCollecting == nullptr) {
        // An uncollected name has no element or attribute at hand, so the entry carries the kind's
        // word and the name in those two fields.
        if (gLogOpen.load(std::memory_order_relaxed))
            Log({std::string(kind.word), std::string(name), &kind, std::string(file), line, "uncollected"});
        return;
    }
    NameUse use;
    // Only the pointer is kept, while the texts are copied: the kind must outlive the use, and its
    // address is the key Resolve looks up.
    use.kind = &kind;
    use.name = name;
    use.file = file;
    use.line = line;
    use.scope = scope;
    tCollecting->Add(std::move(use));
}

void NameResolver::Define(const NameKind& kind, Lookup lookup)
{
    mLookups[&kind] = std::move(lookup);
}

bool NameResolver::Defines(const NameKind& kind) const
{
    return mLookups.count(&kind) != 0;
}

const NameResolver::Lookup* NameResolver::Find(const NameKind* kind) const
{
    const auto found = mLookups.find(kind);
    return found == mLookups.end() ? nullptr : &found->second;
}

int NameResolver::Resolve(const NameUses& uses) const
{
    const NameResolver& global = GlobalNames();
    int missing = 0;
    for (const NameUse& use : uses.Uses()) {
        const Lookup* lookup = Find(use.kind);
        // This resolver's own lookup wins over the global one; the test spares the global resolver
        // a second search of itself.
        if (lookup == nullptr && this != &global)
            lookup = global.Find(use.kind);
        if (lookup == nullptr) {
            if (gLogOpen.load(std::memory_order_relaxed))
                Log({std::string(use.kind->word), use.name, use.kind, use.file, use.line, "unresolved"});
            continue;
        }
        // One fault, one report: a name the file gives at or after a fault it was told for.
        if (FileToldUnsound(use.file, use.line))
            continue;
        // A fresh copy for each use, so a place written by one lookup cannot show up in the next
        // name's report.
        std::string where = use.kind->where;
        const NameFound answer = (*lookup)(use, where);
        // Only kMissing counts: uses answered kFound, kMissing and kUnsound return 1.
        if (answer == NameFound::kMissing) {
            ++missing;
            ReportNamesNothing(use.file, use.line, use.kind->word, use.name, where);
        }
    }
    return missing;
}

NameResolver& GlobalNames()
{
    // Lives for the life of the process: loading threads may resolve while the program ends.
    static NameResolver* global = new NameResolver();
    return *global;
}

ReadLog::ReadLog()
{
    std::lock_guard<std::mutex> lock(gLogLock);
    LogEntries().clear();
    gLogOpen.store(true);
}

ReadLog::~ReadLog()
{
    // The flag falls before the clearing, so new reads stop logging; an entry already past its
    // check may still land, and the next ReadLog clears it.
    gLogOpen.store(false);
    std::lock_guard<std::mutex> lock(gLogLock);
    LogEntries().clear();
}

std::vector<ReadLogEntry> ReadLog::Entries() const
{
    std::lock_guard<std::mutex> lock(gLogLock);
    return LogEntries();
}

DeclareRead::DeclareRead(const NameKind& kind)
    : mOuter(tDeclared)
{
    tDeclared = &kind;
}

DeclareRead::~DeclareRead()
{
    tDeclared = mOuter;
}

bool ReadLogOpen()
{
    return gLogOpen.load(std::memory_order_relaxed);
}

void NoteValueRead(std::string_view element, std::string_view attribute, std::string_view file, int line)
{
    const NameKind* kind = tDeclared;
    // Consumed even while the log is closed, or the kind would pass to a later value. A second
    // read under one DeclareRead therefore logs a null kind.
    tDeclared = nullptr;
    if (gLogOpen.load(std::memory_order_relaxed))
        Log({std::string(element), std::string(attribute), kind, std::string(file), line, "read"});
}

} // namespace tesk
