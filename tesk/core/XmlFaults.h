// What the XML tokenizer (core/XmlTokenizer.h) tells an author about a file that is not sound,
// in one set of words, so that a fault reads the same whichever parser met it (the document
// reader or the framework's pull parser); and the named entities both decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesk::xml {

// Every fault of a file: those read past first, then those that stop the reading.
enum class Fault : uint8_t {
    kNone,
    // Read past.
    kUnquotedValue,      // name=value: read up to the next blank or the tag's end
    kNoValue,            // <Track path/>: read as empty
    kStrayMarkup,        // a "<" that opens nothing: skipped up to the next ">" or "<"
    kAngleInValue,       // a "<" inside a quoted value
    kUnknownEntity,      // "&foo;", "&#xZZ;" or a bare "&": read as written
    kNotUtf8,            // bytes that are not UTF-8 text
    kControlCharacter,   // a control character other than white space
    kNulByte,            // the document ends at it
    kTextAfterRoot,      // the rest of the file is not read
    // Stop the reading.
    kTooSmall,
    kTooLarge,
    kUtf16,
    kNoElement,
    kTextBeforeRoot,
    kUnclosedComment,
    kUnclosedCData,
    kUnclosedInstruction,
    kUnclosedDoctype,
    kUnclosedTag,
    kUnclosedValue,
    kUnclosedElement,
    kBadInTag,
    kSlashInTag,
    kDuplicateAttribute,
    kTooManyAttributes,
    kTooDeep,
    kEndTagWithoutName,
    kEndTagUnclosed,
    kEndTagWithoutStart,
    kEndTagMismatch,
    kNulInside,  // a NUL byte ends the document inside a tag, a value, a comment ...
};

// The words of the faults read past that name nothing.
inline constexpr char kNotUtf8[] = "bytes that are not UTF-8 text";
inline constexpr char kControlCharacter[] = "a control character, which is no text";
inline constexpr char kNulByte[] = "a NUL byte, which is no text; the document ends there";
inline constexpr char kAngleInValue[] = "a '<' inside a quoted value (is a closing quote missing?)";
inline constexpr char kStrayMarkup[] =
    "a '<' that opens no element; what follows it up to the next '>' (or the next '<') is skipped";
inline constexpr char kTextAfterRoot[] = "text after the root element; the rest of the file is not read";
// The entity at text ("&..."): an unknown name ("&foo;"), a character reference that is none
// or a bare "&"; each read as written.
std::string UnknownEntity(std::string_view text);
std::string UnquotedValue(std::string_view attribute);
std::string NoValue(std::string_view attribute);

// What a fault that stops the reading is. name: the element or attribute it concerns; other:
// the open element of an end tag that does not match it, or the character met inside a tag;
// otherLine: the line of that open element; most: the attribute cap. For kNulInside, other
// says what the NUL byte stands in ("tag", "value", "end tag", "comment", "CDATA",
// "instruction", "doctype") and name names that tag or attribute.
std::string StopWords(Fault fault, std::string_view name, std::string_view other, int otherLine, int most);

// A fault that ends the reading: the words and what that means.
std::string Stopped(std::string_view what);

// One report for a file: "<file>, line <L>, column <C>: <what>". When reading went on past a
// place that is not sound (first) and then stopped on a fault, both, the first leading.
struct Place {
    int line = 0;
    int column = 0;
};
std::string Report(std::string_view file, Place place, std::string_view what);
std::string Report(std::string_view file, Place first, std::string_view firstWhat, Place then,
                   std::string_view thenWhat);

// The named entities both parsers decode: amp, apos, cr (a line feed), gt, lt, nbsp (a blank)
// and quot. For text at "&": the bytes the entity takes ("&" to ";") and its character; 0
// when no named entity starts there.
size_t NamedEntity(std::string_view text, char& character);
// Whether the first bytes of a file read as UTF-16 text: a byte order mark, or a first
// character of markup or white space whose other byte is 0.
bool LooksLikeUtf16(const char* bytes, size_t size);

} // namespace tesk::xml
