// StringTable: loading from the pull parser, sorting and lookup.
#include "tesk/_fendle/StringTable.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tesk/_fendle/XMLParser.h"
#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContentErrors.h"

#include <string>

namespace {

// A table's attributes are texts that name nothing.
nstd::string TextAttribute(const Fendle::XMLElement& element, const char* name)
{
    const tesk::DeclareRead text(tesk::kText);
    return element.GetAttribute(name);
}

// Takes the key as bytes and length, so a search builds no string for each comparison.
bool IdLess(const nstd::string& a, const char* b, size_t bLength)
{
    return tesk::CompareNoCase(a.data(), a.size(), b, bLength) < 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits after "#" up to the first non-digit; saturates instead of overflowing.
int ParseDirectIndex(const char* digits)
{
    long long value = 0;
    for (; IsDigit(*digits); ++digits) {
        value = value * 10 + (*digits - '0');
        // Tested after each digit, so value is at most INT_MAX before the next multiplication and
        // cannot overflow a long long. "12ab" gives 12; "99999999999" gives INT_MAX.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// Passes over whatever precedes the table. On success element still holds the start tag, whose
// attributes the caller reads next. If the parser itself failed, no second fault is reported.
bool SkipToTableStart(Fendle::XMLParser& parser, Fendle::XMLElement& element)
{
    while (parser.NextElement(element)) {
        if (element.GetType() == Fendle::XMLElement::kStartTag && element.GetValue() == "StringTable")
            return true;
    }
    if (!parser.HasFailed())
        parser.ReportFault("no StringTable element; no text is read");
    return false;
}

// A node the table cannot hold ends the load; the file is told once (by the parser when it
// was the parser that stopped).
bool Refuse(Fendle::XMLParser& parser, const Fendle::XMLElement& element)
{
    // Indexed by the element type, so the order must follow the XMLElement type values; the first
    // entry also serves a type out of range.
    static const char* const kKinds[] = {"a node", "an element", "an end tag", "a text", "an instruction", "a comment"};
    const int type = element.GetType();
    nstd::string what = nstd::string(type >= 0 && type <= 5 ? kKinds[type] : kKinds[0]);
    if (type == Fendle::XMLElement::kStartTag || type == Fendle::XMLElement::kEndTag)
        what += nstd::string(" \"") + element.GetValue() + "\"";
    parser.ReportFault(what + " inside StringTable; the texts after it are not read");
    return false;
}

} // namespace

void StringTable::ReadTableAttributes(const Fendle::XMLElement& element, const Fendle::XMLParser& parser)
{
    // The words of "NotFoundAddId": the two that leave the id out, and the two that add it.
    static constexpr tesk::Words kAddIdWords{"flag", "true, false, yes, no", tesk::Words::kAnyCase};
    mNotFound = TextAttribute(element, "NotFoundString");
    const nstd::string* addId = nullptr;
    {
        const tesk::DeclareRead flag(kAddIdWords.Kind());
        addId = element.FindAttribute("NotFoundAddId");
    }
    // A missing attribute leaves mAddIdToNotFound at its default, true. Of the words that reach
    // the assignment only "false" and "no", in any letter case, turn it off.
    if (addId != nullptr) {
        tesk::CheckWord(kAddIdWords, std::string_view(addId->c_str(), addId->size()), parser.GetFileName().c_str(),
                        parser.GetCurrentLineNum());
        mAddIdToNotFound = !tesk::EqualsNoCase(*addId, kAddIdWords("false")) && !tesk::EqualsNoCase(*addId, kAddIdWords("no"));
    }
    mEmptyId = TextAttribute(element, "EmptyString");
}

bool StringTable::Load(Fendle::XMLParser& parser)
{
    mFile = parser.GetFileName().Text();
    const bool loaded = LoadEntries(parser);
    // A load can reach the closing tag and still have faults in the parser. The texts are then
    // usable, but LookUp answers kUnsound for an id it can't find, since a fault may have cost the
    // table that id.
    mReadWhole = loaded && !parser.HasFaults();
    return loaded;
}

// Collects one entry at a time: a String start tag sets id and text from its attributes, a text
// node inside replaces the text, and the end tag stores both. An entry with the attribute text "x"
// and the content "y" is therefore stored as "y". Finish runs only when the table's end tag is
// met; on the other exits the entries stay as they were added, unsorted.
bool StringTable::LoadEntries(Fendle::XMLParser& parser)
{
    // Comments and instructions have to be returned for the loop below to see them and refuse the
    // table through its default case.
    parser.SetReturnComments(true);
    parser.SetReturnInstructions(true);
    Fendle::XMLElement element;
    if (!SkipToTableStart(parser, element))
        return false;
    ReadTableAttributes(element, parser);
    parser.KeepUnasked(element);
    mPairs.reserve(kReservedEntries);
    mTexts.reserve(kReservedEntries);

    nstd::string id;
    nstd::string text;
    bool inString = false;
    while (parser.NextElement(element)) {
        const nstd::string& value = element.GetValue();
        switch (element.GetType()) {
        case Fendle::XMLElement::kStartTag:
            if (value != "String")
                return Refuse(parser, element);
            // An entry's id defines it; the texts name nothing.
            id = TextAttribute(element, "id");
            text = TextAttribute(element, "text");
            parser.KeepUnasked(element);
            inString = true;
            break;
        case Fendle::XMLElement::kText:
            // Text between entries, such as the white space of an indented file, is ignored.
            if (inString)
                text = value;
            break;
        case Fendle::XMLElement::kEndTag:
            if (value == "StringTable") {
                Finish();
                return true;
            }
            if (value != "String")
                return Refuse(parser, element);
            Add(text, id);
            inString = false;
            break;
        default:
            return Refuse(parser, element);
        }
    }
    // The parser told why it stopped.
    return false;
}

int StringTable::Add(const nstd::string& text, const nstd::string& id)
{
    // The index is the text's position, and a text without an id takes one too. If the second of
    // three entries has no id, the third is still "#2".
    const int index = static_cast<int>(mTexts.size());
    mTexts.push_back(text);
    if (!id.empty()) {
        mPairs.push_back(Pair{id, index});
        // New pairs go behind the sorted ones; mUnsorted is the length of that tail, which
        // FindById relies on.
        ++mUnsorted;
    }
    return static_cast<int>(mTexts.size());
}

void StringTable::Finish()
{
    mTexts.Reallocate(mTexts.size(), mTexts.size());
    mPairs.Reallocate(mPairs.size(), mPairs.size());
    Sort();
}

void StringTable::Sort()
{
    if (mUnsorted <= 0)
        return;
    mUnsorted = 0;
    // The order must agree with IdLess, or the binary search in FindById misses ids. std::sort is
    // not stable, so of two ids that differ only in letter case either may be the one found.
    std::sort(mPairs.begin(), mPairs.end(), [](const Pair& a, const Pair& b) {
        return tesk::CompareNoCase(a.id, b.id) < 0;
    });
}

int StringTable::FindById(const char* id) const
{
    const size_t length = std::strlen(id);
    // The list is a sorted front and an unsorted tail of mUnsorted pairs. With 10 sorted pairs and
    // 2 added since, the binary search covers the first 10 and the loop below the last 2. After a
    // load that stopped early the whole list is tail, and lookups still work.
    const Pair* sortedEnd = mPairs.data() + (mPairs.size() - static_cast<size_t>(mUnsorted));
    const Pair* found = std::lower_bound(mPairs.data(), sortedEnd, id, [length](const Pair& p, const char* key) {
        return IdLess(p.id, key, length);
    });
    if (found != sortedEnd && tesk::CompareNoCase(found->id.data(), found->id.size(), id, length) == 0)
        return found->index;
    for (const Pair* p = sortedEnd; p != mPairs.data() + mPairs.size(); ++p) {
        if (tesk::CompareNoCase(p->id.data(), p->id.size(), id, length) == 0)
            return p->index;
    }
    return -1;
}

int StringTable::FindIndex(const char* id) const
{
    // "#" without a digit after it is looked up as an ordinary id. A direct index is returned
    // without a range check, so callers compare it with Size(). The id must not be null.
    if (id[0] == '#' && IsDigit(id[1]))
        return ParseDirectIndex(id + 1);
    if (mPairs.empty())
        return -1;
    return FindById(id);
}

nstd::string StringTable::Get(const char* id) const
{
    if (id == nullptr || id[0] == '\0')
        return mEmptyId;
    const int index = FindIndex(id);
    // A "#" index past the last text has no text: it takes the not-found rule.
    if (index >= 0 && index < Size())
        return mTexts[static_cast<size_t>(index)];
    // With the not-found text "?" a missing id "foo" gives "?foo", or just "?" when the table
    // leaves the id out.
    return mAddIdToNotFound ? mNotFound + id : mNotFound;
}

tesk::NameFound StringTable::LookUp(const nstd::string& id, std::string& where) const
{
    // An empty id counts as found because Get answers it with mEmptyId; the 0 is only a
    // placeholder and is not used as an index.
    const int index = id.empty() ? 0 : FindIndex(id);
    if (id.empty() || (index >= 0 && index < Size()))
        return tesk::NameFound::kFound;
    if (!mReadWhole)
        return tesk::NameFound::kUnsound;
    where = mFile.empty() ? std::string("in the string table") : "in the string table " + std::string(mFile.c_str());
    return tesk::NameFound::kMissing;
}

nstd::string StringTable::Require(const nstd::string& id, std::string_view namedIn, int line) const
{
    std::string where;
    // Only kMissing is reported. An id sought in a table that was not read whole passes silently,
    // and Get supplies the text in each case.
    if (LookUp(id, where) == tesk::NameFound::kMissing)
        tesk::ReportNamesNothing(namedIn.empty() ? std::string_view(mFile.c_str()) : namedIn, line, "string id",
                                 id.c_str(), where);
    return Get(id);
}
