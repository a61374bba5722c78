// The XML parsers' words for a file that is not sound, and the named entities they decode.
#include "tesk/core/XmlFaults.h"

#include "tesk/core/ContentErrors.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/XmlTokenizer.h"

namespace tesk::xml {

namespace {

// Longest entity name quoted back to the author.
constexpr size_t kLongestNameShown = 32;

// Setting bit 0x20 folds capitals onto small letters, so one range test covers both ('A' 0x41
// becomes 0x61). Digits may also come first here, which character references need.
bool IsEntityNameChar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

struct Named {
    std::string_view name;
    char character;
};

constexpr Named kNamed[] = {
    {"amp", '&'}, {"apos", '\''}, {"cr", '\n'}, {"gt", '>'}, {"lt", '<'}, {"nbsp", ' '}, {"quot", '"'},
};

// A name as the author wrote it, cut at a character's start when it is long.
std::string Quoted(std::string_view name)
{
    // name[cut] is the first byte dropped. If it is a continuation byte, the cut moves back to the
    // lead, so a two-byte character at bytes 31 and 32 is left out whole and 31 bytes are shown.
    if (name.size() > kLongestNameShown) {
        size_t cut = kLongestNameShown;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        return "\"" + std::string(name.substr(0, cut)) + "...\"";
    }
    return "\"" + std::string(name) + "\"";
}

// A character met where it does not belong.
std::string Character(std::string_view c)
{
    // The tokenizer passes one byte that is neither a blank nor the start of a name. Bytes from
    // 127 up start names there, so what remains is printable ASCII or a control character. An
    // empty view reads as byte 0.
    const auto b = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
    if (b > ' ' && b < 0x7F)
        return "a '" + std::string(1, char(b)) + "'";
    return "a control character";
}

// What a NUL byte stands inside, in the words the faults of that place use.
std::string Inside(std::string_view where, std::string_view name)
{
    // These words must match the ones the tokenizer gives RanOut. A word not listed falls through
    // to the document type, so a new place needs its own branch here.
    if (where == "value")
        return "the value of the attribute " + Quoted(name);
    if (where == "tag")
        return "the tag " + Quoted(name);
    if (where == "end tag")
        return "the end tag " + Quoted(name);
    if (where == "comment")
        return "a comment";
    if (where == "CDATA")
        return "a CDATA section";
    if (where == "instruction")
        return "an instruction (\"<?\")";
    return "a document type (\"<!DOCTYPE\")";
}

} // namespace

// The text starts at the '&' and may run on far past the entity, so the scan is bounded by the
// longest name shown. A longer run without a ';' in reach is told as a bare "&" or "&#".
std::string UnknownEntity(std::string_view text)
{
    size_t end = 1;
    if (text.size() > 1 && text[1] == '#') {
        // The increment comes first and steps over the '#'. For "&#xZZ;" the scan stops at index
        // 5, the ';', and the whole reference is quoted.
        while (++end < text.size() && end <= kLongestNameShown && IsEntityNameChar(text[end])) {
        }
        if (end < text.size() && text[end] == ';')
            return "a character reference " + Quoted(text.substr(0, end + 1)) + " that is no character; it is read as written";
        return "a '&#' that begins no character reference; it is read as written";
    }
    while (end < text.size() && end <= kLongestNameShown && IsEntityNameChar(text[end]))
        ++end;
    // At least one name character is needed, so "&;" counts as a bare '&'.
    if (end > 1 && end < text.size() && text[end] == ';')
        return "an unknown entity " + Quoted(text.substr(0, end + 1)) + "; it is read as written";
    return "a '&' that begins no entity (\"&amp;\" writes one); it is read as written";
}

std::string UnquotedValue(std::string_view attribute)
{
    return "the attribute " + Quoted(attribute) + " has a value without quotes; it is read up to the next blank";
}

std::string NoValue(std::string_view attribute)
{
    return "the attribute " + Quoted(attribute) + " has no value; it is read as empty";
}

// Only the faults that end the reading have words here; kNone and those read past reach the
// default. Which of the arguments matter depends on the fault, and the others are ignored.
std::string StopWords(Fault fault, std::string_view name, std::string_view other, int otherLine, int most)
{
    switch (fault) {
    case Fault::kTooSmall: return "the file is too small to hold an XML document";
    case Fault::kTooLarge: return "the file is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
    case Fault::kUtf16: return "the file is UTF-16 text, not UTF-8";
    case Fault::kNoElement: return "the file holds no element";
    case Fault::kTextBeforeRoot: return "text before the root element";
    case Fault::kUnclosedComment: return "a comment that is never closed";
    case Fault::kUnclosedCData: return "a CDATA section that is never closed";
    case Fault::kUnclosedInstruction: return "an instruction (\"<?\") that is never closed";
    case Fault::kUnclosedDoctype: return "a document type (\"<!DOCTYPE\") that is never closed";
    case Fault::kUnclosedTag: return "the tag " + Quoted(name) + " is never closed (is its '>' missing?)";
    case Fault::kUnclosedValue: return "the value of the attribute " + Quoted(name) + " is never closed (is a quote missing?)";
    case Fault::kUnclosedElement: return "the element " + Quoted(name) + " is never closed";
    case Fault::kBadInTag:
        // A '<' at this point usually means that the previous tag lost its '>' and the next one
        // has begun, so it gets its own hint.
        if (other == "<")
            return "a '<' inside the tag " + Quoted(name) + " (is its '>' missing?)";
        return Character(other) + " inside the tag " + Quoted(name) + ", where an attribute or the tag's end belongs";
    case Fault::kSlashInTag: return "a '/' inside the tag " + Quoted(name) + " that is not followed by '>'";
    case Fault::kDuplicateAttribute: return "the attribute " + Quoted(name) + " is given twice";
    case Fault::kTooManyAttributes:
        return "more than " + std::to_string(most) + " attributes on the element " + Quoted(name);
    case Fault::kTooDeep: return "elements nested deeper than " + std::to_string(kMaxNesting);
    case Fault::kEndTagWithoutName: return "an end tag without a name";
    case Fault::kEndTagUnclosed: return "the end tag " + Quoted(name) + " is not closed by '>'";
    case Fault::kEndTagWithoutStart: return "the end tag " + Quoted(name) + " closes no open element";
    case Fault::kEndTagMismatch:
        return "the end tag " + Quoted(name) + " does not close the open element " + Quoted(other) + " (line " +
               std::to_string(otherLine) + ")";
    case Fault::kNulInside: return "a NUL byte inside " + Inside(other, name) + ", which is no text; the document ends there";
    default: return "a fault";
    }
}

std::string Stopped(std::string_view what) { return std::string(what) + "; reading stops there"; }

std::string Report(std::string_view file, Place place, std::string_view what)
{
    // Every parser reports what it makes here: the names pointing into the file, or given by it
    // from the fault on, are not told again.
    MarkFileUnsound(file, place.line);
    return ContentErrorAt(file, place.line, place.column, what);
}

std::string Report(std::string_view file, Place first, std::string_view firstWhat, Place then,
                   std::string_view thenWhat)
{
    std::string text = Report(file, first, firstWhat) + "; then ";
    if (then.line != first.line || then.column != first.column)
        text += "line " + std::to_string(then.line) + ", column " + std::to_string(then.column) + ": ";
    text += thenWhat;
    return text;
}

bool LooksLikeUtf16(const char* bytes, size_t size)
{
    // Both tests below read two bytes.
    if (size < 2)
        return false;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    if ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))
        return true;
    auto markupOrBlank = [](unsigned char c) { return c == '<' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Without a byte order mark, a leading "<" shows as 3C 00 in little-endian text and as 00 3C
    // in big-endian text.
    return (markupOrBlank(u[0]) && u[1] == 0) || (u[0] == 0 && markupOrBlank(u[1]));
}

size_t NamedEntity(std::string_view text, char& character)
{
    for (const Named& named : kNamed) {
        // The two extra bytes are the '&' and the ';', so "amp" needs 5. Requiring the ';' right
        // after the name keeps "&ampx;" from matching. The caller must have found the '&', which
        // is not compared, and character stays untouched when nothing matches.
        const size_t size = named.name.size() + 2;
        if (text.size() >= size && text.compare(1, named.name.size(), named.name) == 0 &&
            text[size - 1] == ';') {
            character = named.character;
            return size;
        }
    }
    return 0;
}

} // namespace tesk::xml
