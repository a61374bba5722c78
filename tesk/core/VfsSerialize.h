// The free functions every record's serialise function is written with: values, arrays,
// enums, attributes with defaults, counted lists.
#pragma once

#include "tesk/core/ContentNames.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsEnumInfo.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <concepts>
#include <string>
#include <string_view>

namespace VFS {

// Counts read from files ("size" attributes, array counts) above this are refused
// before anything is allocated; no content list comes near it.
constexpr int kMaxLoadedCount = 65536;

// Values through a channel; true when transferred. A loading variable is left unchanged
// when its text cannot be read.
bool SerializeValue(ValueIOStream& s, nstd::string& value);
bool SerializeValue(ValueIOStream& s, unsigned& value);
bool SerializeValue(ValueIOStream& s, int& value);
bool SerializeValue(ValueIOStream& s, unsigned short& value);
bool SerializeValue(ValueIOStream& s, float& value);
// An empty text loads as true; always true.
bool SerializeValue(ValueIOStream& s, bool& value);
bool SerializeWord(ValueIOStream& s, WordSpan& word);
bool SerializeLiteral(ValueIOStream& s, const char* text);

// Several numbers of one value; true only when all were transferred. A reader that
// finds fewer numbers stores the ones it found.
bool SerializeIntPair(ValueIOStream& s, int& a, int& b);
bool SerializeIntQuad(ValueIOStream& s, int& a, int& b, int& c, int& d);
bool SerializeFloatPair(ValueIOStream& s, float& x, float& y);
bool SerializeFloatTriple(ValueIOStream& s, float& x, float& y, float& z);

bool SerializeValue(ValueIOStream& s, tesk::vector<int>& items);
// Words separated by commas or blanks.
bool SerializeValue(ValueIOStream& s, tesk::vector<nstd::string>& items);
// Flags stored as bytes 0 or 1, preceded by their count.
bool SerializeValue(ValueIOStream& s, tesk::vector<char>& flags);

// By name on a text channel, as an integer on a binary one; the value is kept within
// the enumeration's range. False only when the transfer failed.
bool SerializeEnum(ValueIOStream& s, EnumBinding& binding);

template <class E>
bool SerializeEnum(ValueIOStream& s, const EnumInfo& info, E& value)
{
    EnumBinding binding{info, static_cast<int>(value)};
    const bool ok = SerializeEnum(s, binding);
    value = static_cast<E>(binding.value);
    return ok;
}

// One word of an enumeration from the value the archive entered, compared with the words its
// reader takes: when loading, a word outside them is told at the element's line ("<kind>
// \"<word>\" is none of: ...") and the reader goes on as SerializeEnum would (the
// enumeration's own answer for an unknown name). Saving writes the value's name. False only
// when the transfer failed.
bool SerializeEnumWord(IOArchive& ar, const tesk::Words& words, EnumBinding& binding);

template <class E>
bool SerializeEnumWord(IOArchive& ar, const tesk::Words& words, const EnumInfo& info, E& value)
{
    EnumBinding binding{info, static_cast<int>(value)};
    const bool ok = SerializeEnumWord(ar, words, binding);
    value = static_cast<E>(binding.value);
    return ok;
}

// Attributes with a default: a reader takes the attribute when present, else the
// default; a writer writes it only when the value differs from the default. True when
// the attribute was transferred.
bool SerializeAttr(IOArchive& ar, const char* name, int& value, int defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, bool& value, bool defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, float& value, float defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, unsigned& value, unsigned defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, unsigned short& value, unsigned short defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, unsigned char& value, unsigned char defaultValue);
bool SerializeAttr(IOArchive& ar, const char* name, nstd::string& value, const nstd::string& defaultValue);

// Points (two ints) and vectors (two floats) held in one attribute.
template <class P>
concept IntPoint = requires(P p) {
    { p.x } -> std::same_as<int&>;
    { p.y } -> std::same_as<int&>;
};
template <class P>
concept FloatPoint = requires(P p) {
    { p.x } -> std::same_as<float&>;
    { p.y } -> std::same_as<float&>;
};

inline bool SerializePair(ValueIOStream& s, int& a, int& b) { return SerializeIntPair(s, a, b); }
inline bool SerializePair(ValueIOStream& s, float& a, float& b) { return SerializeFloatPair(s, a, b); }

// The writing half of the point and vector attributes: nothing is written when both
// coordinates equal the default ones (compared exactly).
template <class P>
    requires IntPoint<P> || FloatPoint<P>
bool SaveAttrIfChanged(IOArchive& ar, const char* name, const P& value, const P& defaultValue)
{
    if (value.x == defaultValue.x && value.y == defaultValue.y)
        return false;
    if (!ar.enterAttrib(name))
        return false;
    P copy = value;
    return SerializePair(ar.values(), copy.x, copy.y);
}

template <class P>
    requires IntPoint<P> || FloatPoint<P>
bool SerializeAttr(IOArchive& ar, const char* name, P& value, const P& defaultValue)
{
    if (ar.isSaving())
        return SaveAttrIfChanged(ar, name, value, defaultValue);
    tesk::DeclareRead declare(tesk::kNumber);
    P read = defaultValue;
    const bool ok = ar.enterAttrib(name) && SerializePair(ar.values(), read.x, read.y);
    value = ok ? read : defaultValue;
    return ok;
}

// Read-only conveniences: the variable is untouched unless the attribute is present and
// its value could be read.
//
// A text attribute and the kind of what it names (tesk/core/ContentNames.h): a name is
// recorded with the archive's file and the line of its element for the resolver; tesk::kText
// reads a text that names nothing. scope: where the name must be found when that is not the
// reader's own place (the object whose state it names).
bool ReadNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value,
                  std::string_view scope = {});
// A text attribute the code compares with fixed words (tesk::Words): read as ReadNameAttr reads
// it, and a word that is none of them is told at the archive's file and the element's line;
// the value is the word read either way.
bool ReadWordAttr(IOArchive& ar, const char* name, const tesk::Words& words, nstd::string& value);
// A flag written "true" or "false": value is untouched when the attribute is absent
// or gives another word, which is told (tesk::kFlagWords).
bool ReadFlagWordAttr(IOArchive& ar, const char* name, bool& value);
// Enters an attribute (or, with EnterTagOf, a child element's text; name null: the element's
// own text) whose value the caller reads itself, declaring the kind of that value. A name read
// this way is the caller's to record (tesk::RecordName).
bool EnterAttribOf(IOArchive& ar, const char* name, const tesk::NameKind& kind);
// A text attribute read or written, default empty: a reader takes it through ReadNameAttr (empty
// when absent), a writer writes it when it is not empty.
bool SerializeNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value,
                       std::string_view scope = {});
bool EnterTagOf(IOArchive& ar, const char* name, const tesk::NameKind& kind);
// A name that its reader hands at once to a loader that tells it when it names nothing (a
// scene file opened as it is read): its kind is declared for the completeness check, and it is
// not recorded for a resolver.
bool ReadLoadedNameAttr(IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value);
bool TryReadIntAttr(IOArchive& ar, const char* name, int& value);
bool TryReadFloatAttr(IOArchive& ar, const char* name, float& value);
bool TryReadBoolAttr(IOArchive& ar, const char* name, bool& value);
bool TryReadRectAttr(IOArchive& ar, const char* name, Fendle::TRect<int>& rect);
// Four integers from the current value.
bool ReadIntQuad(IOArchive& ar, Fendle::TRect<int>& rect);
// The default when the attribute is absent or unreadable.
bool ReadFloatAttr(IOArchive& ar, const char* name, float& value, float defaultValue);

template <class P>
    requires IntPoint<P>
bool TryReadPointAttr(IOArchive& ar, const char* name, P& value)
{
    tesk::DeclareRead declare(tesk::kNumber);
    P read = value;
    if (!ar.enterAttrib(name) || !SerializeIntPair(ar.values(), read.x, read.y))
        return false;
    value = read;
    return true;
}

// A flag written as an attribute with empty text when true and left out when false;
// returns the new value.
bool SerializeFlagAttr(IOArchive& ar, const char* name, bool value);
// 0 false, 1 true, 2 unset (not written); returns the new value, at most 2.
unsigned SerializeTriStateAttr(IOArchive& ar, const char* name, unsigned value);

// The element count as attribute "size" (a writer always writes it). A reader gives -1
// when it is absent or beyond kMaxLoadedCount.
int SerializeSizeAttr(IOArchive& ar, int count);
template <class V>
int SerializeSizeAttr(IOArchive& ar, const V& items)
{
    return SerializeSizeAttr(ar, static_cast<int>(items.size()));
}

// The current section's "size" attribute when present, not negative and within
// kMaxLoadedCount; else the number of child sections with that name, after which the
// section's iteration starts again at its first child.
int CountSections(IOArchive& ar, const char* name);
int CountItems(IOArchive& ar, const char* name);

// A reader met the room it holds for what the current section gives (keys, vertices, items):
// what is left out is told as a content error at the archive's file and the section's line,
// "<file>, line <L>: <what>".
void TellRoomMet(const IOArchive& ar, const std::string& what);

} // namespace VFS
