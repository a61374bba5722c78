// The value serialisers, attribute helpers and counted lists of the archives.
#include "tesk/core/VfsSerialize.h"

#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

namespace VFS {

namespace {

// Long string values are read in chunks of this size until a chunk comes back short.
constexpr int kStringChunk = 2047;
// Integer lists in text are read in chunks of this many items.
constexpr int kIntChunk = 128;
// Flag bytes travel in chunks of at most this many.
constexpr int kFlagChunk = 256;
// Words of a text list are at most this long.
constexpr int kListWord = 2047;
// Enumeration names travel through a word buffer of this size.
constexpr int kEnumWord = 32;

bool IsAcceptableCount(int count) { return count >= 0 && count <= kMaxLoadedCount; }

// The element count through the channel; a reader refuses a count beyond the cap before
// resizing to it.
template <class V>
bool TransferCount(ValueIOStream& s, V& items)
{
    int count = static_cast<int>(items.size());
    if (s.ioInt(&count, 1) != 1)
        return false;
    if (s.isLoading()) {
        if (!IsAcceptableCount(count))
            return false;
        // Creates the slots that the caller fills next, so a true result means that items.size()
        // equals the transferred count in both directions.
        items.Resize(count);
    }
    return true;
}

// Transfers through a copy, so a failed read leaves the caller's variable as it was. A writer gets
// its own value stored back.
template <class T, class Transfer>
bool SerializeOne(T& value, Transfer transfer)
{
    T item = value;
    if (transfer(&item) != 1)
        return false;
    value = item;
    return true;
}

// N comes from the braced list of pointers: {&a, &b} makes it 2. The values are gathered into one
// array so that the channel sees a single run of N items, not N separate values.
template <class T, int N, class Transfer>
bool SerializeSome(T* const (&values)[N], Transfer transfer)
{
    T items[N];
    for (int i = 0; i < N; ++i)
        items[i] = *values[i];
    const int done = transfer(items, N);
    // A short read still stores what arrived: the text "7" read as a pair sets the first value to
    // 7, leaves the second alone and returns false, since 1 is not 2.
    for (int i = 0; i < done && i < N; ++i)
        *values[i] = items[i];
    return done == N;
}

// A reader: the attribute's value, or the default when it is absent or unreadable.
// A writer: the value when it differs from the default.
// What a value of this type is to the completeness check: a number (or flag), or a text whose
// kind its reader has not declared.
template <class T>
const tesk::NameKind* KindOf()
{
    if constexpr (std::is_same_v<T, nstd::string>)
        return nullptr;
    else
        return &tesk::kNumber;
}

// Declares the kind of T's read for the completeness check, when T is not a text.
template <class T>
struct DeclareTyped {
    // Empty when T is a text. Otherwise the declaration lives as long as this object, so callers
    // keep it in a named local across both entering the attribute and reading it.
    std::optional<tesk::DeclareRead> declared;
    DeclareTyped()
    {
        if (const tesk::NameKind* kind = KindOf<T>())
            declared.emplace(*kind);
    }
};

// A false result need not be a failure: a writer also returns it when nothing had to be written.
// With value 5 and default 5 the attribute is left out, and a later read with the same default
// finds it absent and gives 5 again.
template <class T>
bool SerializeAttrWithDefault(IOArchive& ar, const char* name, T& value, const T& defaultValue)
{
    if (ar.isSaving()) {
        // The comparison must come first: entering an attribute begins it on a writer, so a
        // default value would otherwise leave an empty one behind.
        if (value == defaultValue || !ar.enterAttrib(name))
            return false;
        T copy = value;
        return SerializeValue(ar.values(), copy);
    }
    DeclareTyped<T> declare;
    T read = defaultValue;
    const bool ok = ar.enterAttrib(name) && SerializeValue(ar.values(), read);
    value = ok ? read : defaultValue;
    return ok;
}

// There is no default here: when the attribute is missing or unreadable, value keeps what it held,
// so callers can preset it.
template <class T>
bool TryReadAttr(IOArchive& ar, const char* name, T& value)
{
    DeclareTyped<T> declare;
    T read = value;
    if (!ar.enterAttrib(name) || !SerializeValue(ar.values(), read))
        return false;
    value = read;
    return true;
}

} // namespace

// The two kinds of channel delimit a string differently: a binary one puts a 16-bit length in
// front, a text one has no length and runs to the end of the value.
bool SerializeValue(ValueIOStream& s, nstd::string& value)
{
    if (s.isSaving()) {
        if (s.isBinary()) {
            unsigned short length = static_cast<unsigned short>(value.size());
            s.ioUShort(&length, 1);
        }
        s.ioChars(const_cast<char*>(value.data()), static_cast<int>(value.size()));
        return true;
    }
    value.clear();
    if (s.isBinary()) {
        unsigned short length = 0;
        s.ioUShort(&length, 1);
        value.Resize(length);
        // An empty string has no character 0 to point at, so a zero length reads nothing more.
        if (length)
            s.ioChars(value.At(0), length);
        return true;
    }
    char chunk[kStringChunk];
    int got = 0;
    // A full chunk may mean that more follows. 5000 characters arrive as 2047, 2047 and 906;
    // exactly 2047 need a second read that returns 0.
    do {
        got = s.ioChars(chunk, kStringChunk);
        value.Append(chunk, chunk + got);
    } while (got == kStringChunk);
    return true;
}

bool SerializeValue(ValueIOStream& s, unsigned& value)
{
    return SerializeOne(value, [&](unsigned* p) { return s.ioUnsigned(p, 1); });
}

bool SerializeValue(ValueIOStream& s, int& value)
{
    return SerializeOne(value, [&](int* p) { return s.ioInt(p, 1); });
}

bool SerializeValue(ValueIOStream& s, unsigned short& value)
{
    return SerializeOne(value, [&](unsigned short* p) { return s.ioUShort(p, 1); });
}

bool SerializeValue(ValueIOStream& s, float& value)
{
    return SerializeOne(value, [&](float* p) { return s.ioFloat(p, 1); });
}

bool SerializeValue(ValueIOStream& s, bool& value)
{
    // A reader starts from 1, and ioBool leaves the flag alone when the text is empty, so an
    // attribute present without a value means true. The transfer count is ignored for that reason.
    char flag = s.isLoading() ? 1 : (value ? 1 : 0);
    s.ioBool(&flag, 1);
    value = flag != 0;
    return true;
}

bool SerializeWord(ValueIOStream& s, WordSpan& word) { return s.ioWord(word) != 0; }

bool SerializeLiteral(ValueIOStream& s, const char* text) { return s.ioLiteral(text) != 0; }

bool SerializeIntPair(ValueIOStream& s, int& a, int& b)
{
    return SerializeSome({&a, &b}, [&](int* p, int n) { return s.ioInt(p, n); });
}

bool SerializeIntQuad(ValueIOStream& s, int& a, int& b, int& c, int& d)
{
    return SerializeSome({&a, &b, &c, &d}, [&](int* p, int n) { return s.ioInt(p, n); });
}

bool SerializeFloatPair(ValueIOStream& s, float& x, float& y)
{
    return SerializeSome({&x, &y}, [&](float* p, int n) { return s.ioFloat(p, n); });
}

bool SerializeFloatTriple(ValueIOStream& s, float& x, float& y, float& z)
{
    return SerializeSome({&x, &y, &z}, [&](float* p, int n) { return s.ioFloat(p, n); });
}

// Binary lists carry their count in front; text lists have none and end where the numbers end.
bool SerializeValue(ValueIOStream& s, tesk::vector<int>& items)
{
    if (s.isBinary() && !TransferCount(s, items))
        return false;
    if (s.isBinary() || s.isSaving()) {
        const int count = static_cast<int>(items.size());
        return count == 0 || s.ioInt(items.data(), count) == count;
    }
    items.clear();
    int chunk[kIntChunk];
    int got = 0;
    // 300 numbers arrive as 128, 128 and 44, and the short chunk ends the loop. A number that
    // cannot be read also makes a chunk short, and the ones before it are kept.
    do {
        got = s.ioInt(chunk, kIntChunk);
        for (int i = 0; i < got; ++i)
            items.push_back(chunk[i]);
    } while (got == kIntChunk);
    return true;
}

// A text writer separates the words with ", " and writes no count: the text reader
// reads words up to the end of the value and would take a count for a word.
bool SerializeValue(ValueIOStream& s, tesk::vector<nstd::string>& items)
{
    if (s.isLoading() && s.isText()) {
        items.clear();
        // Steps over an opening parenthesis or a leading comma. "(a, b)" gives a, then b, then an
        // empty word at the closing parenthesis, which ends the loop.
        s.ioLiteral(" , ) ( ");
        s.ioLiteral(" , ");
        char word[kListWord + 1];
        for (;;) {
            WordSpan span{word, kListWord, 0};
            if (s.ioWord(span) == 0 || span.length == 0)
                break;
            items.push_back(nstd::string(word, span.length));
            s.ioLiteral(" , ");
        }
        return true;
    }
    if (s.isBinary() && !TransferCount(s, items))
        return false;
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        // On a binary channel the literal goes before the first item too. Reader and writer run
        // this same loop and so stay in step.
        if (i > 0 || s.isBinary())
            s.ioLiteral(" , ");
        if (!SerializeValue(s, items[i]))
            return false;
    }
    return true;
}

bool SerializeValue(ValueIOStream& s, tesk::vector<char>& flags)
{
    // Unlike the lists above, this one sends its count on text channels too, so a text reader
    // knows how many flags to expect.
    if (!TransferCount(s, flags))
        return false;
    const int count = static_cast<int>(flags.size());
    int done = 0;
    while (done < count) {
        const int chunk = std::min(kFlagChunk, count - done);
        s.ioLiteral(" ");
        const int got = s.ioBool(flags.data() + done, chunk);
        done += got;
        if (got < chunk)
            break;
    }
    return done == count;
}

bool SerializeEnum(ValueIOStream& s, EnumBinding& binding)
{
    const int low = binding.info.minValue();
    const int high = binding.info.maxValue();
    // Clamped before the transfer so that a writer sends a value inside the range, and again at
    // the end because a loaded binary integer can be anything.
    binding.value = std::clamp(binding.value, low, high);
    bool ok = false;
    if (s.isBinary()) {
        ok = s.ioInt(&binding.value, 1) == 1;
    } else if (s.isSaving()) {
        const char* name = binding.info.nameOf(binding.value);
        WordSpan span{const_cast<char*>(name), static_cast<int>(std::strlen(name)), 0};
        span.length = span.capacity;
        ok = s.ioWord(span) != 0;
    } else {
        // A word that fills the buffer is longer than any name can be: it loads as an
        // unknown name does.
        char word[kEnumWord];
        WordSpan span{word, kEnumWord, 0};
        ok = s.ioWord(span) != 0;
        // valueOf needs a zero-terminated text, and ioWord adds the zero only when a place is
        // left: 31 letters are looked up, 32 give high at once.
        if (ok)
            binding.value = span.length < kEnumWord ? binding.info.valueOf(word) : high;
    }
    binding.value = std::clamp(binding.value, low, high);
    return ok;
}

bool SerializeEnumWord(IOArchive& ar, const tesk::Words& words, EnumBinding& binding)
{
    ValueIOStream& s = ar.values();
    // Words are compared only when text is being read; saving and binary channels take the plain
    // way through SerializeEnum.
    if (!ar.isLoading() || s.isBinary())
        return SerializeEnum(s, binding);
    char word[kEnumWord];
    WordSpan span{word, kEnumWord, 0};
    if (s.ioWord(span) == 0)
        return false;
    // A word that fills the buffer is longer than any of the words: told as it was cut.
    const std::string_view read(word, std::size_t(std::clamp(span.length, 0, kEnumWord - 1)));
    tesk::CheckWord(words, read, ar.File().c_str(), ar.Line());
    const std::string named(read);
    // The outcome of CheckWord does not change the result: an unknown word loads as whatever
    // valueOf answers for it, and a word of 32 or more letters as the maximum.
    binding.value = std::clamp(span.length < kEnumWord ? binding.info.valueOf(named.c_str()) : binding.info.maxValue(),
                               binding.info.minValue(), binding.info.maxValue());
    return true;
}

bool SerializeAttr(IOArchive& ar, const char* name, int& value, int defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

bool SerializeAttr(IOArchive& ar, const char* name, bool& value, bool defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

bool SerializeAttr(IOArchive& ar, const char* name, float& value, float defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

bool SerializeAttr(IOArchive& ar, const char* name, unsigned& value, unsigned defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

bool SerializeAttr(IOArchive& ar, const char* name, unsigned short& value, unsigned short defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

// Travels as an unsigned number; a text above 255 does not fit and counts as unreadable.
bool SerializeAttr(IOArchive& ar, const char* name, unsigned char& value, unsigned char defaultValue)
{
    unsigned wide = value;
    const bool ok = SerializeAttrWithDefault(ar, name, wide, static_cast<unsigned>(defaultValue));
    // A text of 300 would become 44 if it were narrowed, so it gives the default and false
    // instead.
    if (ar.isLoading() && wide > 255) {
        value = defaultValue;
        return false;
    }
    value = static_cast<unsigned char>(wide);
    return ok;
}

bool SerializeAttr(IOArchive& ar, const char* name, nstd::string& value, const nstd::string& defaultValue)
{
    return SerializeAttrWithDefault(ar, name, value, defaultValue);
}

bool TryReadIntAttr(IOArchive& ar, const char* name, int& value) { return TryReadAttr(ar, name, value); }

bool TryReadFloatAttr(IOArchive& ar, const char* name, float& value) { return TryReadAttr(ar, name, value); }

bool TryReadBoolAttr(IOArchive& ar, const char* name, bool& value) { return TryReadAttr(ar, name, value); }

bool EnterAttribOf(IOArchive& ar, const char* name, const tesk::NameKind& kind)
{
    tesk::DeclareRead declare(kind);
    return ar.enterAttrib(name);
}

bool SerializeNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value,
                       std::string_view scope)
{
    if (ar.isSaving())
        return SerializeAttr(ar, name, value, nstd::string());
    // ReadNameAttr keeps the old value when the attribute is absent, so value is emptied first to
    // make empty the default.
    value = nstd::string();
    return ReadNameAttr(ar, name, kind, value, scope);
}

bool EnterTagOf(IOArchive& ar, const char* name, const tesk::NameKind& kind)
{
    tesk::DeclareRead declare(kind);
    return name ? ar.enterTag(name) : ar.enterText();
}

bool ReadNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value,
                  std::string_view scope)
{
    nstd::string read = value;
    {
        tesk::DeclareRead declare(kind);
        if (!ar.enterAttrib(name) || !SerializeValue(ar.values(), read))
            return false;
    }
    value = read;
    if (ar.isLoading())
        tesk::RecordName(kind, std::string_view(value.c_str(), value.size()), ar.File().c_str(), ar.Line(), scope);
    return true;
}

bool ReadWordAttr(IOArchive& ar, const char* name, const tesk::Words& words, nstd::string& value)
{
    nstd::string read = value;
    {
        tesk::DeclareRead declare(words.Kind());
        if (!ar.enterAttrib(name) || !SerializeValue(ar.values(), read))
            return false;
    }
    value = read;
    if (ar.isLoading())
        tesk::CheckWord(words, std::string_view(value.c_str(), value.size()), ar.File().c_str(), ar.Line());
    return true;
}

bool ReadFlagWordAttr(IOArchive& ar, const char* name, bool& value)
{
    nstd::string word;
    // The order matters: ReadWordAttr has already told an unknown word by the time Has refuses it,
    // and value is written after both have passed.
    if (!ReadWordAttr(ar, name, tesk::kFlagWords, word) || !tesk::kFlagWords.Has(std::string_view(word.c_str(), word.size())))
        return false;
    value = word == tesk::kFlagWords("true");
    return true;
}

bool ReadLoadedNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value)
{
    // TryReadAttr declares nothing for a text, so this is the declaration in force while the name
    // is read.
    const tesk::DeclareRead declare(kind);
    return TryReadAttr(ar, name, value);
}

bool TryReadRectAttr(IOArchive& ar, const char* name, Fendle::TRect<int>& rect)
{
    tesk::DeclareRead declare(tesk::kNumber);
    return ar.enterAttrib(name) && ReadIntQuad(ar, rect);
}

bool ReadIntQuad(IOArchive& ar, Fendle::TRect<int>& rect)
{
    // SerializeIntQuad stores the numbers it found even when some are missing. Without the copy,
    // "10, 20" would change mX and mY but leave the old width and height.
    Fendle::TRect<int> read = rect;
    if (!SerializeIntQuad(ar.values(), read.mX, read.mY, read.mWidth, read.mHeight))
        return false;
    rect = read;
    return true;
}

bool ReadFloatAttr(IOArchive& ar, const char* name, float& value, float defaultValue)
{
    if (TryReadFloatAttr(ar, name, value))
        return true;
    value = defaultValue;
    return false;
}

bool SerializeFlagAttr(IOArchive& ar, const char* name, bool value)
{
    if (ar.isSaving()) {
        // Entering the attribute is enough to write it: no value follows, and the reader takes the
        // empty text as true.
        if (value)
            ar.enterAttrib(name);
        return value;
    }
    tesk::DeclareRead declare(tesk::kNumber);
    // When the attribute is absent, the value passed in is returned, so the argument acts as the
    // default. A written "0" gives false.
    if (ar.enterAttrib(name))
        SerializeValue(ar.values(), value);
    return value;
}

unsigned SerializeTriStateAttr(IOArchive& ar, const char* name, unsigned value)
{
    if (ar.isSaving()) {
        if (value < 2 && ar.enterAttrib(name)) {
            bool flag = value != 0;
            SerializeValue(ar.values(), flag);
        }
    } else if (tesk::DeclareRead declare(tesk::kNumber); ar.enterAttrib(name)) {
        bool flag = true;
        SerializeValue(ar.values(), flag);
        value = flag ? 1 : 0;
    }
    return std::min(value, 2u);
}

int SerializeSizeAttr(IOArchive& ar, int count)
{
    SerializeAttr(ar, "size", count, -1);
    // A loaded 70000 is beyond the cap and gives -1, the same answer as an absent size. A writer
    // gets its count back unchanged.
    return ar.isLoading() && !IsAcceptableCount(count) ? -1 : count;
}

int CountSections(IOArchive& ar, const char* name)
{
    int size = -1;
    if (TryReadIntAttr(ar, "size", size) && IsAcceptableCount(size))
        return size;
    int count = 0;
    for (;;) {
        const bool found = ar.enterSection(name);
        ar.leaveSection();
        if (!found)
            break;
        ++count;
    }
    // Counting has moved the iteration past the children; without the reset the caller's own loop
    // would not start at the first one.
    ar.resetSection();
    return count;
}

int CountItems(IOArchive& ar, const char* name) { return CountSections(ar, name); }

void TellRoomMet(const IOArchive& ar, const std::string& what)
{
    tesk::ReportContentError(tesk::ContentErrorAt(ar.File().c_str(), ar.Line(), 0, what).c_str());
}

} // namespace VFS
