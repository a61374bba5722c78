// The XML document parser: one pass over the text, elements and attributes into two tables.
#include "tesk/core/XmlTree.h"

#include "tesk/core/PathUtils.h"
#include "tesk/core/XmlFaults.h"
#include "tesk/core/utf8.h"

#include <algorithm>
#include <cstring>

namespace VFS {

namespace {

// NUL bytes after the document's end: a multi-byte lead byte at the very end steps at most
// three bytes past it, and the look-aheads read at most two.
constexpr size_t kPadding = 8;

// A stream that tells its length is read into room made for all of it at once (up to this
// much; a longer one grows as it is read).
constexpr std::streamoff kMaxReserve = std::streamoff(64) << 20;
constexpr size_t kReadBlock = 65536;

const char* const kParsingElement = "Error parsing Element.";
const char* const kReadingElementName = "Failed to read Element name";
const char* const kReadingElementValue = "Error reading Element value.";
const char* const kReadingAttributes = "Error reading Attributes.";
const char* const kEmptyTag = "Error: empty tag.";
const char* const kReadingEndTag = "Error reading end tag.";
const char* const kDocumentEmpty = "Error document empty.";
const char* const kTooDeep = "Elements nested too deeply";
const char* const kTooWide = "Too many attributes on one element";

// The text's classes are ASCII's whatever the process locale; every byte from 127 up
// counts as a letter.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsAlpha(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 127 || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}
bool IsNameStart(char c) { return IsAlpha(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

// Length of a character from its lead byte (anything that does not lead a sequence is one).
int Utf8Length(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b < 0xC2)
        return 1;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    return b < 0xF5 ? 4 : 1;
}

bool IsByteOrderMark(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
}

// Null at the end of the text (also when p is already there); else past white space and
// byte order marks.
const char* SkipSpace(const char* p)
{
    if (!p || !*p)
        return nullptr;
    for (;;) {
        if (IsByteOrderMark(p))
            p += 3;
        else if (IsSpace(*p))
            ++p;
        else
            return p;
    }
}

bool StartsWith(const char* p, const char* prefix)
{
    for (; *prefix; ++p, ++prefix)
        if (*p != *prefix)
            return false;
    return true;
}

bool StartsWithNoCase(const char* p, const char* prefix)
{
    for (; *prefix; ++p, ++prefix) {
        const char c = *p >= 'A' && *p <= 'Z' ? char(*p + 32) : *p;
        if (c != *prefix)
            return false;
    }
    return true;
}

// Up to four bytes of UTF-8 for a code point; nothing for one beyond 21 bits.
int EncodeUtf8(uint64_t code, char* out)
{
    int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : code < 0x200000 ? 4 : 0;
    static const unsigned char kFirstMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    for (int i = length - 1; i > 0; --i) {
        out[i] = char((code | 0x80) & 0xBF);
        code >>= 6;
    }
    if (length)
        out[0] = char(code | kFirstMark[length]);
    return length;
}

// The first byte in [p, end) that does not belong to a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points past U+10FFFF included); null when there is none.
const char* FirstNotUtf8(const char* p, const char* end)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (u < stop) {
        const unsigned char b = *u;
        if (b < 0x80) {
            ++u;
            continue;
        }
        tesk::Utf8Lead shape;
        if (!tesk::Utf8LeadShape(b, shape))
            return reinterpret_cast<const char*>(u);
        const int length = shape.continuation + 1;
        if (stop - u < length || u[1] < shape.low || u[1] > shape.high)
            return reinterpret_cast<const char*>(u);
        for (int i = 2; i < length; ++i)
            if ((u[i] & 0xC0) != 0x80)
                return reinterpret_cast<const char*>(u);
        u += length;
    }
    return nullptr;
}

// An entity's text at p ('&') as far as the shared entity rules look.
std::string_view EntityText(const char* p) { return {p, strnlen(p, 40)}; }

// One entity at p ('&'): where it ends (null for a malformed numeric one) and its bytes. An
// unknown name or a bare '&' (unknown set) is read as written: the '&' and on after it.
const char* ReadEntity(const char* p, char* out, int& length, bool& unknown)
{
    length = 0;
    unknown = false;
    if (p[1] == '#' && p[2]) {
        const bool hex = p[2] == 'x';
        if (hex && !p[3])
            return nullptr;
        const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
        if (!semicolon)
            return nullptr;
        // Digits are read backwards from the ';' to the nearest marker.
        uint64_t code = 0;
        uint32_t scale = 1;
        for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
            int digit;
            if (*q >= '0' && *q <= '9')
                digit = *q - '0';
            else if (hex && *q >= 'a' && *q <= 'f')
                digit = *q - 'a' + 10;
            else if (hex && *q >= 'A' && *q <= 'F')
                digit = *q - 'A' + 10;
            else
                return nullptr;
            code += scale * uint32_t(digit);
            scale *= hex ? 16 : 10;
        }
        length = EncodeUtf8(code, out);
        return semicolon + 1;
    }
    char named = 0;
    if (const size_t size = tesk::xml::NamedEntity(EntityText(p), named)) {
        out[0] = named;
        length = 1;
        return p + size;
    }
    out[0] = '&';
    length = 1;
    unknown = true;
    return p + 1;
}

// Where a text ends and what it holds. Texts are read by one routine whether they are only
// being measured (while parsing) or decoded (when asked for).
struct TextScan {
    bool plain = true;      // reads as its own bytes up to `end`
    bool blank = true;      // gives only white space (or nothing)
    const char* end = nullptr;  // past the last byte given
    const char* unknownEntity = nullptr;  // the first '&' that begins no entity
};

// Reads a text from p up to the first `stop` byte outside an entity or a multi-byte
// character (or up to `limit` when one is given); condensed: runs of white space become one
// blank between the characters. Null when the text runs to the document's end or holds a
// malformed numeric entity; else where it stopped. `out` receives the decoded text when not
// null.
const char* ReadText(const char* p, char stop, bool condense, TextScan& scan, std::string* out,
                     const char* limit = nullptr)
{
    bool pendingSpace = false;
    while (*p && *p != stop && p != limit) {
        if (condense && IsSpace(*p)) {
            if (pendingSpace || *p != ' ')
                scan.plain = false;
            pendingSpace = true;
            ++p;
            continue;
        }
        if (pendingSpace) {
            if (out)
                out->push_back(' ');
            pendingSpace = false;
        }
        if (*p == '&') {
            char bytes[4];
            int length = 0;
            bool unknown = false;
            const char* entity = p;
            p = ReadEntity(p, bytes, length, unknown);
            if (!p)
                return nullptr;
            if (unknown && !scan.unknownEntity)
                scan.unknownEntity = entity;
            scan.plain = false;
            for (int i = 0; i < length; ++i)
                scan.blank = scan.blank && IsSpace(bytes[i]);
            if (out)
                out->append(bytes, size_t(length));
            scan.end = p;
            continue;
        }
        // A lead byte takes its whole sequence, up to the end of the document.
        const int length = Utf8Length(*p);
        if (out) {
            char bytes[4] = {};
            for (int i = 0; i < length && p[i]; ++i)
                bytes[i] = p[i];
            out->append(bytes, size_t(length));
        }
        scan.blank = false;
        p += length;
        scan.end = p;
    }
    return *p || p == limit ? p : nullptr;
}

// A name: a letter or '_', then letters, digits, '_', '-', '.' and ':'. Null when none starts
// at p.
const char* ReadName(const char* p)
{
    if (!p || !IsNameStart(*p))
        return nullptr;
    while (IsNameChar(*p))
        ++p;
    return p;
}

} // namespace

class XmlTree::Parser {
public:
    // The text ends at end; nul is the NUL byte that ended it early, or null; utf16 when the
    // bytes read as UTF-16 text.
    Parser(XmlTree& tree, const char* text, const char* end, const char* nul, bool utf16)
        : mTree(tree), mText(text), mEnd(end), mNul(nul), mUtf16(utf16)
    {
    }

    // Parses, then keeps what the author is told: the fault that stops the reading and the
    // first place read on before it.
    void Run()
    {
        Document();
        if (mUtf16)
            Stop(mText, tesk::xml::kUtf16);
        else if (mTree.mErrorText)
            Stop(mErrorAt, mErrorWords.empty() ? Unstopped(mTree.mErrorText) : mErrorWords);
        else if (!mTree.Root())
            Stop(mEnd, tesk::xml::kNoElement);
        if (mNul)
            Malformed(mNul, tesk::xml::kNulByte);
        if (const char* bad = FirstNotUtf8(mText, mStopAt ? mStopAt : mEnd))
            Malformed(bad, tesk::xml::kNotUtf8);
        if (mMalformedAt && !mUtf16 && (!mStopAt || mMalformedAt <= mStopAt)) {
            Place(mMalformedAt, mTree.mMalformedRow, mTree.mMalformedColumn);
            mTree.mMalformedText = mMalformedWhat;
        }
        if (mStopAt) {
            Place(mStopAt, mTree.mStopTextRow, mTree.mStopTextColumn);
            mTree.mStopText = tesk::xml::Stopped(mStopWords);
        }
    }

private:
    // The parser's error text without its closing full stop.
    static std::string Unstopped(std::string_view text)
    {
        if (!text.empty() && text.back() == '.')
            text.remove_suffix(1);
        return std::string(text);
    }

    // The first fault that ends the reading (an unclosed comment before the parse error it
    // leads to).
    void Stop(const char* at, std::string what)
    {
        if (!mStopAt || at < mStopAt) {
            mStopAt = at;
            mStopWords = std::move(what);
        }
    }

    void Document()
    {
        const char* p = SkipSpace(mText);
        if (!p || !*p) {
            mErrorWords = tesk::xml::kNoElement;
            return Fail(kDocumentEmpty, nullptr);
        }
        const char* first = p;
        bool anyNode = false;
        // Content files may hold several top-level elements.
        bool root = false;
        while (p && *p == '<') {
            anyNode = true;
            root = root || Identify(p) == kElement;
            p = Node(p, 0);
            if (mTree.mErrorText)
                return;
            p = SkipSpace(p);
        }
        if (!anyNode) {
            mErrorWords = tesk::xml::kTextBeforeRoot;
            return Fail(kDocumentEmpty, nullptr, first);
        }
        if (p && *p && root)
            Malformed(p, tesk::xml::kTextAfterRoot);
        else if (p && *p)
            Stop(p, tesk::xml::kTextBeforeRoot);
    }

    // Keeps the earliest place that is read on.
    void Malformed(const char* at, std::string what)
    {
        if (!mMalformedAt || at < mMalformedAt) {
            mMalformedAt = at;
            mMalformedWhat = std::move(what);
        }
    }

    void UnknownEntity(const TextScan& scan)
    {
        if (scan.unknownEntity)
            Malformed(scan.unknownEntity, tesk::xml::UnknownEntity(EntityText(scan.unknownEntity)));
    }

    enum Kind { kDeclaration, kComment, kCData, kUnknown, kElement };

    static Kind Identify(const char* p)
    {
        if (StartsWithNoCase(p, "<?xml"))
            return kDeclaration;
        if (StartsWith(p, "<!--"))
            return kComment;
        if (StartsWith(p, "<![CDATA["))
            return kCData;
        if (StartsWith(p, "<!"))
            return kUnknown;
        return IsNameStart(p[1]) ? kElement : kUnknown;
    }

    // The node at p ('<') inside parent; where it ends (null where reading stops).
    const char* Node(const char* p, uint32_t parent)
    {
        switch (Identify(p)) {
        case kDeclaration: return Declaration(p + 5);
        case kComment: {
            const char* end = std::strstr(p + 4, "-->");
            if (!end)
                Stop(p, tesk::xml::kUnclosedComment);
            return end ? end + 3 : p + std::strlen(p);
        }
        case kUnknown: {
            if (p[1] != '!' && p[1] != '?')
                Malformed(p, tesk::xml::kStrayMarkup);
            const char* end = std::strchr(p + 1, '>');
            return end ? end + 1 : p + std::strlen(p);
        }
        case kCData: {
            const char* end = std::strstr(p + 9, "]]>");
            if (!end)
                return nullptr;
            SetText(parent, {p + 9, uint32_t(end - p - 9), Text::kRaw});
            return end[3] ? end + 3 : nullptr;
        }
        case kElement: return ElementTree(p, parent);
        }
        return nullptr;
    }

    // The first child node of an element gives it its text when it is text.
    void SetText(uint32_t parent, Text text)
    {
        Element& element = mTree.mElements[parent];
        if (!mHasChildNode.back()) {
            mHasChildNode.back() = true;
            element.text = text;
        }
    }

    void ChildNode() { mHasChildNode.back() = true; }

    // The declaration's own attributes are read (and their errors ignored) so that a '>'
    // inside their quotes does not end it.
    const char* Declaration(const char* p)
    {
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = SkipSpace(p);
            if (p && (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding") ||
                      StartsWithNoCase(p, "standalone"))) {
                Attribute ignored;
                p = ReadAttribute(p, ignored, false);
            } else {
                while (p && *p && *p != '>' && !IsSpace(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    // name = value; null on an error (reported when report is set).
    const char* ReadAttribute(const char* p, Attribute& attribute, bool report)
    {
        p = SkipSpace(p);
        if (!p)
            return nullptr;
        const char* start = p;
        p = ReadName(p);
        if (!p || !*p) {
            if (report)
                Fail(kReadingAttributes, start);
            return nullptr;
        }
        attribute.name = start;
        attribute.nameSize = uint32_t(p - start);
        p = SkipSpace(p);
        if (!p || *p != '=') {
            if (report)
                Fail(kReadingAttributes, p);
            return nullptr;
        }
        p = SkipSpace(p + 1);
        if (!p || !*p) {
            if (report)
                Fail(kReadingAttributes, p);
            return nullptr;
        }
        if (*p == '"' || *p == '\'') {
            const char quote = *p++;
            TextScan scan;
            const char* end = ReadText(p, quote, false, scan, nullptr);
            attribute.value = {p, uint32_t((end ? end : p) - p), scan.plain ? Text::kRaw : Text::kEntities};
            if (const void* angle = std::memchr(p, '<', attribute.value.size))
                Malformed(static_cast<const char*>(angle), tesk::xml::kAngleInValue);
            if (report)
                UnknownEntity(scan);
            return end && end[1] ? end + 1 : nullptr;
        }
        // A value without quotes runs to white space or the tag's end.
        start = p;
        for (; *p && !IsSpace(*p) && *p != '/' && *p != '>'; ++p) {
            if (*p == '"' || *p == '\'') {
                if (report)
                    Fail(kReadingAttributes, p);
                return nullptr;
            }
        }
        attribute.value = {start, uint32_t(p - start), Text::kRaw};
        return p;
    }

    // The start tag at p; on '>' the element is open. Null on an error.
    const char* StartTag(const char* p, uint32_t parent, bool& open)
    {
        open = false;
        const char* nameStart = SkipSpace(p + 1);
        p = ReadName(nameStart);
        if (!p || !*p) {
            Fail(kReadingElementName, nameStart);
            return nullptr;
        }
        const auto index = uint32_t(mTree.mElements.size());
        {
            Element element;
            element.name = nameStart;
            element.nameSize = uint32_t(p - nameStart);
            element.firstAttribute = uint32_t(mTree.mAttributes.size());
            mTree.mElements.push_back(element);
        }
        Link(parent, index);
        for (;;) {
            const char* before = p;
            p = SkipSpace(p);
            if (!p || !*p) {
                Fail(kReadingAttributes, before);
                return nullptr;
            }
            if (*p == '/') {
                if (p[1] != '>') {
                    Fail(kEmptyTag, p + 1);
                    return nullptr;
                }
                return p + 2;
            }
            if (*p == '>') {
                open = true;
                return p + 1;
            }
            Element& element = mTree.mElements[index];
            if (element.attributeCount == kMaxAttributes) {
                Fail(kTooWide, p);
                return nullptr;
            }
            const char* start = p;
            Attribute attribute{};
            p = ReadAttribute(p, attribute, true);
            if (p && *p && Duplicate(element, attribute))
                mErrorWords = tesk::xml::DuplicateAttribute({attribute.name, attribute.nameSize});
            if (!p || !*p || !mErrorWords.empty()) {
                Fail(kParsingElement, start);
                return nullptr;
            }
            mTree.mAttributes.push_back(attribute);
            ++element.attributeCount;
        }
    }

    bool Duplicate(const Element& element, const Attribute& attribute) const
    {
        const Attribute* begin = mTree.mAttributes.data() + element.firstAttribute;
        return std::any_of(begin, begin + element.attributeCount, [&](const Attribute& other) {
            return other.nameSize == attribute.nameSize && std::memcmp(other.name, attribute.name, other.nameSize) == 0;
        });
    }

    void Link(uint32_t parent, uint32_t child)
    {
        ChildNode();
        if (mLastChild.back())
            mTree.mElements[mLastChild.back()].nextSibling = child;
        else
            mTree.mElements[parent].firstChild = child;
        mLastChild.back() = child;
    }

    // An element and everything inside it, walked with a stack of open elements.
    const char* ElementTree(const char* p, uint32_t parent)
    {
        const size_t bottom = mOpen.size();
        bool open = false;
        p = StartTag(p, parent, open);
        if (!p || !open)
            return p;
        Open(uint32_t(mTree.mElements.size() - 1));
        if (mTree.mErrorText)
            return nullptr;
        p = SkipSpace(p);
        for (;;) {
            if (!p) {
                Fail(kReadingElementValue, nullptr);
                return nullptr;
            }
            const uint32_t current = mOpen.back();
            if (!*p) {
                Fail(kReadingEndTag, p);
                return nullptr;
            }
            if (*p != '<') {
                TextScan scan;
                const char* start = p;
                p = ReadText(p, '<', true, scan, nullptr);
                UnknownEntity(scan);
                if (!scan.blank)
                    SetText(current, scan.plain ? Text{start, uint32_t(scan.end - start), Text::kRaw}
                                                : Text{start, uint32_t((p ? p : start) - start), Text::kCondensed});
                // The text's end must be followed by more than the '<'.
                if (p && !p[1])
                    p = nullptr;
            } else if (p[1] == '/') {
                // The end tag starts with "</" and the name and closes after white space.
                const Element& element = mTree.mElements[current];
                if (std::strncmp(p + 2, element.name, element.nameSize) != 0) {
                    Fail(kReadingEndTag, p);
                    return nullptr;
                }
                p = SkipSpace(p + 2 + element.nameSize);
                if (!p || *p != '>') {
                    Fail(kReadingEndTag, p);
                    return nullptr;
                }
                ++p;
                Close();
                if (mOpen.size() == bottom)
                    return p;
            } else if (Identify(p) == kElement) {
                p = StartTag(p, current, open);
                if (p && open) {
                    Open(uint32_t(mTree.mElements.size() - 1));
                    if (mTree.mErrorText)
                        return nullptr;
                }
            } else {
                p = Node(p, current);
                ChildNode();
            }
            if (mTree.mErrorText)
                return nullptr;
            p = SkipSpace(p);
        }
    }

    void Open(uint32_t element)
    {
        if (mOpen.size() >= size_t(kMaxNesting)) {
            Fail(kTooDeep, mTree.mElements[element].name);
            return;
        }
        mOpen.push_back(element);
        mLastChild.push_back(0);
        mHasChildNode.push_back(false);
    }

    void Close()
    {
        mOpen.pop_back();
        mLastChild.pop_back();
        mHasChildNode.pop_back();
    }

    // The first error counts; its place is found by walking the text from its start. An
    // error without a place of its own (as the reference parser gives it) is told where
    // reading stopped: at `stopped`, else at the text's end.
    void Fail(const char* text, const char* at, const char* stopped = nullptr)
    {
        if (mTree.mErrorText)
            return;
        mTree.mErrorText = text;
        if (at)
            Place(at, mTree.mErrorRow, mTree.mErrorColumn);
        mErrorAt = at ? at : stopped ? stopped : mEnd;
        Place(mErrorAt, mTree.mStopRow, mTree.mStopColumn);
    }

    // The 1-based row and column of a place, found by walking the text from its start.
    void Place(const char* at, int& outRow, int& outColumn) const
    {
        int row = 0, column = 0;
        for (const char* p = mText; p < at && *p;) {
            if (*p == '\r' || *p == '\n') {
                const char other = *p == '\r' ? '\n' : '\r';
                ++row;
                column = 0;
                if (*++p == other)
                    ++p;
            } else if (*p == '\t') {
                ++p;
                column = (column / 4 + 1) * 4;
            } else if (IsByteOrderMark(p)) {
                p += 3;
            } else if (static_cast<unsigned char>(*p) == 0xEF && (!p[1] || !p[2])) {
                ++p;  // a mark's lead byte cut by the end takes no column
            } else {
                p += Utf8Length(*p);
                ++column;
            }
        }
        outRow = row + 1;
        outColumn = column + 1;
    }

    XmlTree& mTree;
    const char* mText;
    const char* mEnd;
    const char* mNul;
    const bool mUtf16;
    const char* mErrorAt = nullptr;
    // The error in the author's words, when they are not the parser's error text.
    std::string mErrorWords;
    const char* mStopAt = nullptr;
    std::string mStopWords;
    const char* mMalformedAt = nullptr;
    std::string mMalformedWhat;
    // The open elements, the last child linked into each and whether each has a child node
    // yet; the bottom entries stand for the document.
    std::vector<uint32_t> mOpen;
    std::vector<uint32_t> mLastChild{0};
    std::vector<bool> mHasChildNode{false};
};

XmlTree::XmlTree() : mElements(1) {}

XmlTree::~XmlTree() = default;

void XmlTree::Read(std::istream& stream)
{
    size_t capacity = 0, size = 0;
    if (std::streambuf* buffer = stream.good() ? stream.rdbuf() : nullptr) {
        const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        const std::streampos end = here != std::streampos(-1) ? buffer->pubseekoff(0, std::ios::end, std::ios::in)
                                                              : std::streampos(-1);
        if (end != std::streampos(-1) && buffer->pubseekpos(here, std::ios::in) == here && end > here)
            capacity = size_t(std::min(std::streamoff(end - here), kMaxReserve));
    }
    if (!capacity)
        capacity = kReadBlock;
    mBuffer.reset(new char[capacity + kPadding]);
    mBufferBytes = capacity + kPadding;
    while (stream.good()) {
        if (size == capacity) {
            // A stream that told its length is usually at its end here.
            if (stream.peek() == std::char_traits<char>::eof())
                break;
            capacity *= 2;
            std::unique_ptr<char[]> grown(new char[capacity + kPadding]);
            std::memcpy(grown.get(), mBuffer.get(), size);
            mBuffer = std::move(grown);
            mBufferBytes = capacity + kPadding;
        }
        stream.read(mBuffer.get() + size, std::streamsize(capacity - size));
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        size += size_t(got);
    }
    ParseBuffer(size);
}

void XmlTree::Parse(std::string_view text)
{
    mBuffer.reset(new char[text.size() + kPadding]);
    mBufferBytes = text.size() + kPadding;
    std::memcpy(mBuffer.get(), text.data(), text.size());
    ParseBuffer(text.size());
}

void XmlTree::ParseBuffer(size_t size)
{
    mElements.assign(1, Element{});
    mAttributes.clear();
    mErrorText = nullptr;
    mErrorRow = mErrorColumn = 0;
    mStopRow = mStopColumn = 0;
    mMalformedRow = mMalformedColumn = 0;
    mMalformedText.clear();
    mStopText.clear();
    mStopTextRow = mStopTextColumn = 0;
    // The document ends at its first NUL byte, and padding follows that end.
    char* text = mBuffer.get();
    const bool utf16 = tesk::xml::LooksLikeUtf16(text, size);
    const char* nul = static_cast<const char*>(std::memchr(text, 0, size));
    if (nul)
        size = size_t(nul - text);
    std::memset(text + size, 0, kPadding);
    // About one element per 64 bytes of a content file.
    mElements.reserve(size / 64 + 1);
    mAttributes.reserve(size / 32 + 1);
    Parser(*this, text, text + size, nul, utf16).Run();
}

std::string XmlTree::Report(std::string_view file) const
{
    const tesk::xml::Place malformed{mMalformedRow, mMalformedColumn};
    const tesk::xml::Place stop{mStopTextRow, mStopTextColumn};
    if (mMalformedRow && !mStopText.empty())
        return tesk::xml::Report(file, malformed, mMalformedText, stop, mStopText);
    if (mMalformedRow)
        return tesk::xml::Report(file, malformed, mMalformedText);
    if (!mStopText.empty())
        return tesk::xml::Report(file, stop, mStopText);
    return {};
}

size_t XmlTree::Footprint() const
{
    return mBufferBytes + mElements.capacity() * sizeof(Element) + mAttributes.capacity() * sizeof(Attribute);
}

const XmlTree::Attribute* XmlTree::FindAttribute(const Element& element, const char* name) const
{
    const size_t size = std::strlen(name);
    const Attribute* attribute = Attributes(element);
    for (const Attribute* end = attribute + element.attributeCount; attribute != end; ++attribute)
        if (attribute->nameSize == size && std::memcmp(attribute->name, name, size) == 0)
            return attribute;
    return nullptr;
}

bool XmlTree::NameIs(const Element& element, const char* name)
{
    for (uint32_t i = 0; i < element.nameSize; ++i)
        if (!name[i] || tesk::FoldPathByte(element.name[i]) != tesk::FoldPathByte(name[i]))
            return false;
    return name[element.nameSize] == '\0';
}

std::string_view XmlTree::Value(const Text& text, std::string& scratch)
{
    if (text.form == Text::kRaw)
        return {text.data ? text.data : "", text.size};
    scratch.clear();
    TextScan scan;
    // The span ends where the text stopped when it was parsed.
    ReadText(text.data, '\0', text.form == Text::kCondensed, scan, &scratch, text.data + text.size);
    return std::string_view(scratch.c_str());
}

} // namespace VFS
