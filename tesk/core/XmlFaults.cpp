// The XML parsers' words for a file that is not sound, and the named entities they decode.
#include "tesk/core/XmlFaults.h"

#include "tesk/core/ContentErrors.h"

namespace tesk::xml {

namespace {

// Longest entity name quoted back to the author.
constexpr size_t kLongestNameShown = 32;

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

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

std::string DuplicateAttribute(std::string_view name)
{
    return "the attribute " + Quoted(name.substr(0, kLongestNameShown)) + " is given twice";
}

std::string UnknownEntity(std::string_view text)
{
    size_t end = 1;
    while (end < text.size() && end <= kLongestNameShown && IsEntityNameChar(text[end]))
        ++end;
    if (end > 1 && end < text.size() && text[end] == ';')
        return "an unknown entity " + Quoted(text.substr(0, end + 1)) + "; it is read as written";
    return "a '&' that begins no entity (\"&amp;\" writes one); it is read as written";
}

std::string Stopped(std::string_view what) { return std::string(what) + "; reading stops there"; }

std::string Report(std::string_view file, Place place, std::string_view what)
{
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
    if (size < 2)
        return false;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    if ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))
        return true;
    auto markupOrBlank = [](unsigned char c) { return c == '<' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return (markupOrBlank(u[0]) && u[1] == 0) || (u[0] == 0 && markupOrBlank(u[1]));
}

size_t NamedEntity(std::string_view text, char& character)
{
    for (const Named& named : kNamed) {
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
