// Names that content files give: the kind of thing each one names, recorded as a file is read
// and looked up once the file and what it points into are read.
//
// Every text a reader takes from a content file is read through a reader that is told its kind
// (`VFS::ReadNameAttr`, `ReadTextAttr` and their siblings beside the XML trees' accessors): a
// name (a level, an object, an image, a sound...), one of fixed words the code compares it with
// (`Words`: a button id, a command, a flag), or kText, a text that names nothing and that
// nothing compares (a caption, an id nothing looks up). A name is recorded with its kind, file and line into the NameUses that
// the reader's caller opened for the file (`CollectNames`); once the file and what it points
// into are read, a NameResolver looks every name up, and each that names nothing is told once in
// the words of `tesk::NamesNothing`, before the player meets it.
//
// The completeness check: while a `ReadLog` is open, every attribute or tag the readers take
// from a file is logged with the kind its reader declared for it (none when it was read through
// an accessor that takes no kind), and every name that no NameUses collected is logged too; the
// test that reads the sample's whole content wants no entry without a kind.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tesk {

// A kind of name: one object each, defined once by the layer that knows what it names. The
// word is how a report names it ("level", "object", "font"); where says where it is looked up
// ("among the levels of the location"), used when a lookup gives no place of its own.
struct NameKind {
    const char* word;
    const char* where = "";
};

// Kinds that are no names: never looked up.
inline constexpr NameKind kText{"text"};      // a caption, an id nothing looks up
inline constexpr NameKind kNumber{"number"};  // numbers, flags, points and rectangles
// Whether the kind names something (is neither kText nor kNumber).
bool IsName(const NameKind& kind);

// The fixed words a value is compared with: a button id a screen handles, a command, an
// enumeration's word, a flag's "true" and "false". Its reader takes the value through an
// accessor given them (`VFS::ReadWordAttr`, `ContentXmlReader::Word`, `CheckWord`), and a word
// outside them is told once, "<file>, line <L>: <kind> \"<word>\" is none of: a, b, c", the
// reader going on as it would with any other word. The set is written where the code compares
// the value, and the comparisons take their words from it (`kButtons("Options")` does not
// compile unless "Options" is one of them), so that the two cannot drift apart.
//
// The words are one string, parted by ", ", as the report names them.
class Words {
public:
    enum Case { kExact, kAnyCase };
    // Values of a form taken beside the words (a page number): the test and how the report
    // names the form.
    using Form = bool (*)(std::string_view value);

    consteval Words(const char* kind, const char* list, Case letterCase = kExact, Form form = nullptr,
                    const char* formName = nullptr)
        : mKind{kind}, mList(list), mAnyCase(letterCase == kAnyCase), mForm(form), mFormName(formName)
    {
        if (list == nullptr || *list == '\0')
            throw "a word set holds no word";
        if ((form == nullptr) != (formName == nullptr))
            throw "a form taken beside the words is named";
    }

    // What the value is, for the report ("button id", "command"); the kind the read log notes.
    const NameKind& Kind() const { return mKind; }
    const char* List() const { return mList; }
    bool AnyCase() const { return mAnyCase; }
    // What a report lists: the words, and the form taken beside them.
    std::string Told() const;

    constexpr bool Has(std::string_view word) const
    {
        if (mForm != nullptr && mForm(word))
            return true;
        std::string_view rest(mList);
        for (;;) {
            const std::size_t end = rest.find(", ");
            if (Same(rest.substr(0, end), word))
                return true;
            if (end == std::string_view::npos)
                return false;
            rest.remove_prefix(end + 2);
        }
    }

    // One of the words, for a comparison: fails to compile when it is none of them.
    consteval const char* operator()(const char* word) const
    {
        if (!Has(word))
            throw "the word is not in the set";
        return word;
    }

private:
    constexpr bool Same(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (mAnyCase) {
                x = (x >= 'A' && x <= 'Z') ? char(x - 'A' + 'a') : x;
                y = (y >= 'A' && y <= 'Z') ? char(y - 'A' + 'a') : y;
            }
            if (x != y)
                return false;
        }
        return true;
    }

    NameKind mKind;
    const char* mList;
    bool mAnyCase;
    Form mForm;
    const char* mFormName;
};

// The two words of a flag written as a word.
inline constexpr Words kFlagWords{"flag", "true, false"};

// Tells a word read from file at line that is none of words (once per file, kind and word);
// an empty word is an absent one and is not told. Returns whether the word is one of them (or
// empty). Any thread.
bool CheckWord(const Words& words, std::string_view word, std::string_view file, int line);

// One name read from a file.
struct NameUse {
    const NameKind* kind = nullptr;
    std::string name;
    // The file as the content names it, and the 1-based line of the element the name stands on
    // (0 when not known).
    std::string file;
    int line = 0;
    // Where the name must be found when that is not the reader's own place: the object whose
    // state it names, the level an object is in. Empty for the reader's own place.
    std::string scope;
};

// The names read from one file (or from a few read together, such as a level's files).
class NameUses {
public:
    // Most names kept: content names without end; past it the rest go unchecked (told once).
    static constexpr std::size_t kMostUses = 1 << 16;

    void Add(NameUse use);
    const std::vector<NameUse>& Uses() const { return mUses; }
    bool Empty() const { return mUses.empty(); }
    void Clear() { mUses.clear(); }

private:
    std::vector<NameUse> mUses;
    bool mOverflowTold = false;
};

// While it lives, names read on this thread are recorded into uses (the innermost when nested).
class CollectNames {
public:
    explicit CollectNames(NameUses& uses);
    ~CollectNames();
    CollectNames(const CollectNames&) = delete;
    CollectNames& operator=(const CollectNames&) = delete;

private:
    NameUses* mOuter;
};

// Records a name into this thread's innermost NameUses (empty names and kinds that are no
// names are not recorded). Any thread.
void RecordName(const NameKind& kind, std::string_view name, std::string_view file, int line,
                std::string_view scope = {});

// What a lookup found.
enum class NameFound {
    kFound,
    kMissing,
    // Points into something already told not sound (a file stopped by a fault, a level that did
    // not load): not told again, since the author was told of that.
    kUnsound,
};

// Looks names up by kind and tells those that name nothing.
class NameResolver {
public:
    // where: the place the name was looked for, for the report; left as it is, the kind's own.
    using Lookup = std::function<NameFound(const NameUse& use, std::string& where)>;

    // The lookup of one kind (replaces an earlier one).
    void Define(const NameKind& kind, Lookup lookup);
    bool Defines(const NameKind& kind) const;

    // Looks up every use whose kind this resolver or the global one (`GlobalNames`) defines;
    // each that names nothing is told once per file, kind and name (`ReportNamesNothing`).
    // Returns how many names named nothing (told now or before). Uses of kinds no resolver
    // defines are left unresolved (logged while a ReadLog is open).
    int Resolve(const NameUses& uses) const;

private:
    const Lookup* Find(const NameKind* kind) const;

    std::unordered_map<const NameKind*, Lookup> mLookups;
};

// The engine-wide lookups (images, fonts, sounds, string ids, files...), defined at start by
// the layers that own them; a NameResolver falls back on them. Any thread reads them; define
// them before loading threads start.
NameResolver& GlobalNames();

// The completeness check's log.
struct ReadLogEntry {
    std::string element;    // the element the value stands on
    std::string attribute;  // the attribute; "<tag>" for a child element's text
    const NameKind* kind;   // null: read through an accessor that takes no kind
    std::string file;
    int line = 0;
    // What the entry is: "read", "uncollected" (a name no NameUses collected), "unresolved" (a
    // name whose kind no resolver defines).
    const char* what = "read";
};

// Open while a test reads content; one at a time. Cheap when closed (one atomic load a read).
class ReadLog {
public:
    ReadLog();
    ~ReadLog();
    ReadLog(const ReadLog&) = delete;
    ReadLog& operator=(const ReadLog&) = delete;

    std::vector<ReadLogEntry> Entries() const;
};

// Declares the kind of the next value this thread's reader takes (consumed by it). Readers use
// the typed accessors, which declare for them; a declaration is left on no thread past its read.
class DeclareRead {
public:
    explicit DeclareRead(const NameKind& kind);
    ~DeclareRead();
    DeclareRead(const DeclareRead&) = delete;
    DeclareRead& operator=(const DeclareRead&) = delete;

private:
    const NameKind* mOuter;
};

// Whether a ReadLog is open (for accessors that would make a text only for the log).
bool ReadLogOpen();

// Called by the low-level accessors (an archive's attribute or tag, an XML tree's attribute, the
// pull parser's attribute) for each value they look up: logged with the declared kind while a
// ReadLog is open. Consumes the declaration either way.
void NoteValueRead(std::string_view element, std::string_view attribute, std::string_view file = {},
                   int line = 0);

} // namespace tesk
