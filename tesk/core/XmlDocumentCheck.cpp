// A walk over an XML text before the document parser sees it: nesting and attribute limits.
#include "tesk/core/XmlDocumentCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace VFS {

namespace {

// Bytes of zero after the text: the longest UTF-8 sequence the parser may step over.
constexpr size_t kPadding = 4;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The parser takes every byte from 127 up as a letter.
bool IsNameStart(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 127 || (b < 127 && std::isalpha(b)) || c == '_';
}

bool IsNameChar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return IsNameStart(c) || (b < 127 && std::isdigit(b)) || c == '-' || c == '.' || c == ':';
}

// Length the parser gives a character from its lead byte.
size_t Utf8Length(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    return 1;
}

// The walk itself. `npos` marks a place where the parser reports an error and stops, so
// nothing after it can nest deeper.
class Walk {
public:
    explicit Walk(const std::string& text) : mText(text.c_str()), mSize(std::min(text.size(), std::strlen(mText))) {}

    const char* Run()
    {
        size_t i = 0;
        while (i < mSize) {
            if (mText[i] != '<')
                i = StepCharacter(i);
            else if (StartsWith(i, "<?xml", true))
                i = SkipDeclaration(i + 5);
            else if (StartsWith(i, "<!--"))
                i = SkipPast(i + 4, "-->");
            else if (StartsWith(i, "<![CDATA["))
                i = SkipPast(i + 9, "]]>");
            else if (StartsWith(i, "</")) {
                mDepth = std::max(mDepth - 1, 0);
                i = SkipPast(i + 2, ">");
            } else if (IsNameStart(At(i + 1))) {
                i = SkipStartTag(i + 1);
            } else {
                i = SkipPast(i + 1, ">");  // anything else runs to the first '>'
            }
            if (mRefusal)
                return mRefusal;
        }
        return nullptr;
    }

private:
    static constexpr size_t npos = std::string::npos;

    char At(size_t i) const { return i < mSize ? mText[i] : '\0'; }

    bool StartsWith(size_t i, const char* literal, bool ignoreCase = false) const
    {
        for (; *literal; ++literal, ++i) {
            const char c = At(i);
            if (ignoreCase ? std::tolower(static_cast<unsigned char>(c)) != *literal : c != *literal)
                return false;
        }
        return true;
    }

    size_t SkipPast(size_t from, const char* end) const
    {
        const char* at = from < mSize ? std::strstr(mText + from, end) : nullptr;
        return at ? size_t(at - mText) + std::strlen(end) : mSize;
    }

    // White space, and the three byte-order-like sequences the parser skips as space.
    size_t SkipSpace(size_t i) const
    {
        while (i < mSize) {
            if (StartsWith(i, "\xEF\xBB\xBF") || StartsWith(i, "\xEF\xBF\xBE") || StartsWith(i, "\xEF\xBF\xBF"))
                i += 3;
            else if (IsSpace(mText[i]))
                ++i;
            else
                break;
        }
        return i;
    }

    // One character of text or of a quoted value as the parser reads it: a numeric entity
    // runs to the next ';' when the digits before it (back to its marker) check out.
    size_t StepCharacter(size_t i) const
    {
        if (mText[i] == '&' && At(i + 1) == '#' && At(i + 2) != '\0')
            return StepNumericEntity(i);
        return i + Utf8Length(mText[i]);
    }

    size_t StepNumericEntity(size_t i) const
    {
        const bool hex = At(i + 2) == 'x';
        const size_t semicolon = FindByte(hex ? i + 3 : i + 2, ';');
        if (semicolon == npos)
            return npos;
        for (size_t q = semicolon - 1; mText[q] != (hex ? 'x' : '#'); --q) {
            const char c = mText[q];
            const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            if (!digit)
                return npos;
        }
        return semicolon + 1;
    }

    size_t FindByte(size_t from, char c) const
    {
        const void* at = from < mSize ? std::memchr(mText + from, c, mSize - from) : nullptr;
        return at ? size_t(static_cast<const char*>(at) - mText) : npos;
    }

    size_t SkipName(size_t i) const
    {
        if (!IsNameStart(At(i)))
            return npos;
        while (IsNameChar(At(i)))
            ++i;
        return i;
    }

    // name = value, with the value quoted or bare; npos where the parser fails.
    size_t SkipAttribute(size_t i) const
    {
        i = SkipName(i);
        if (i == npos)
            return npos;
        i = SkipSpace(i);
        if (At(i) != '=')
            return npos;
        i = SkipSpace(i + 1);
        const char quote = At(i);
        if (quote == '"' || quote == '\'') {
            for (++i; i < mSize && mText[i] != quote;) {
                i = StepCharacter(i);
                if (i == npos)
                    return npos;
            }
            return i < mSize ? i + 1 : npos;
        }
        for (; i < mSize && !IsSpace(mText[i]) && mText[i] != '/' && mText[i] != '>'; ++i) {
            if (mText[i] == '"' || mText[i] == '\'')
                return npos;
        }
        return i;
    }

    // After "<?xml": ends at the first '>' outside the values of "version", "encoding" and
    // "standalone", the only attributes the parser reads there.
    size_t SkipDeclaration(size_t i) const
    {
        while (i < mSize) {
            if (mText[i] == '>')
                return i + 1;
            i = SkipSpace(i);
            if (StartsWith(i, "version", true) || StartsWith(i, "encoding", true) || StartsWith(i, "standalone", true)) {
                i = SkipAttribute(i);
                if (i == npos)
                    return mSize;
            } else {
                while (i < mSize && mText[i] != '>' && !IsSpace(mText[i]))
                    ++i;
            }
        }
        return mSize;
    }

    // From the element name to past the tag's '>'; counts its attributes and its level.
    size_t SkipStartTag(size_t i)
    {
        i = SkipName(i);
        int attributes = 0;
        while (i != npos && i < mSize) {
            i = SkipSpace(i);
            if (At(i) == '/')
                return At(i + 1) == '>' ? i + 2 : mSize;
            if (At(i) == '>') {
                if (++mDepth > XmlDocumentCheck::kMaxNesting)
                    mRefusal = "Elements nested too deeply";
                return i + 1;
            }
            if (++attributes > XmlDocumentCheck::kMaxAttributes) {
                mRefusal = "Too many attributes on one element";
                return mSize;
            }
            i = SkipAttribute(i);
        }
        return mSize;
    }

    const char* mText;
    size_t mSize;
    int mDepth = 0;
    const char* mRefusal = nullptr;
};

}  // namespace

const char* XmlDocumentCheck::Refusal(const std::string& text)
{
    return Walk(text).Run();
}

std::string XmlDocumentCheck::Padded(std::string text)
{
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    text.append(kPadding, '\0');
    return text;
}

}  // namespace VFS
