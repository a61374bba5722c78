// What the two XML parsers (the document reader and the framework's pull parser) tell an
// author about a file that is not sound, in one set of words, so that a fault reads the same
// whichever parser met it; and the named entities both decode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesk::xml {

// Faults after which nothing more of the file is read ("reading stops there" is added).
inline constexpr char kNoElement[] = "the file holds no element";
inline constexpr char kTooSmall[] = "the file is too small to hold an XML document";
inline constexpr char kUtf16[] = "the file is UTF-16 text, not UTF-8";
inline constexpr char kUnclosedComment[] = "a comment that is never closed";
inline constexpr char kTextBeforeRoot[] = "text before the root element";
std::string DuplicateAttribute(std::string_view name);

// Faults that are read past.
inline constexpr char kNotUtf8[] = "bytes that are not UTF-8 text";
inline constexpr char kNulByte[] = "a NUL byte, which is no text; the document ends there";
inline constexpr char kAngleInValue[] = "a '<' inside a quoted value (is a closing quote missing?)";
inline constexpr char kStrayMarkup[] = "a '<' that opens no element; the markup up to the next '>' is skipped";
inline constexpr char kTextAfterRoot[] = "text after the root element; the rest of the file is not read";
// The entity at text ("&..."): an unknown name ("&foo;") or a bare "&"; both read as written.
std::string UnknownEntity(std::string_view text);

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

// Whether text at "&" starts a numeric character reference ("&#").
inline bool IsCharacterReference(std::string_view text) { return text.size() > 1 && text[1] == '#'; }

} // namespace tesk::xml
