// A parsed XML document: its elements, their attributes and their own texts, read from one
// buffer that is never copied or rewritten. Names and values are spans of the buffer; a value
// with entities (or a text whose white space is condensed) is decoded when it is asked for.
//
// The reading rules are those of the documents our content has always been checked against
// (TinyXML's with its default settings and UTF-8 text), errors included: text outside elements
// ends the document, a multi-byte lead byte takes its whole sequence whatever it holds, a
// numeric entity runs to the next ';', element texts have their white space condensed, and a
// first error is reported with its 1-based row and column (tabs to every fourth column). Two
// things differ on purpose: an "&" that begins no entity is read as written (that parser drops
// it), and the entities "&cr;" (a line feed) and "&nbsp;" (a blank) decode, as they do in the
// framework's pull parser.
// Nesting and attribute counts are capped, and the walk keeps its own stack, so no document
// can exhaust the call stack or take quadratic time.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VFS {

class XmlTree {
public:
    // Deepest element nesting accepted; content files stay far below it.
    static constexpr int kMaxNesting = 512;
    // Most attributes accepted on one element.
    static constexpr int kMaxAttributes = 1024;

    // A span of the document's text and how it reads.
    struct Text {
        enum Form : uint8_t {
            kRaw,        // the bytes as they stand
            kEntities,   // entities are decoded
            kCondensed,  // entities decoded, white space runs become one blank
        };
        const char* data = nullptr;
        uint32_t size = 0;
        Form form = kRaw;
    };

    struct Attribute {
        const char* name;
        uint32_t nameSize;
        Text value;
    };

    struct Element {
        const char* name = nullptr;
        uint32_t nameSize = 0;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
        // Indices into the element table; 0 (the document itself) means none.
        uint32_t firstChild = 0;
        uint32_t nextSibling = 0;
        // The element's own text: its first child when that is text. No data when it is not.
        Text text;
    };

    XmlTree();
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Reads the whole stream and parses it; a NUL byte ends the document.
    void Read(std::istream& stream);
    // Parses a text (for tests and tools).
    void Parse(std::string_view text);

    bool HasError() const { return mErrorText != nullptr; }
    const char* ErrorText() const { return mErrorText ? mErrorText : ""; }
    // 1-based; 0 when the error has no place in the text.
    int ErrorRow() const { return mErrorRow; }
    int ErrorColumn() const { return mErrorColumn; }
    // Where reading stopped on the error: its place, or for an error without one the end
    // of what was read (1-based; 0 without an error). What an author is told.
    int StopRow() const { return mStopRow; }
    int StopColumn() const { return mStopColumn; }

    // The first place that is read on but is not sound XML (1-based; 0 when there is none):
    // a "<" that opens no element, comment, declaration or instruction ("< <Image/>"; what
    // follows it up to the next ">" is skipped, as the reference parser does), a "<" inside a
    // quoted value, an unknown entity or a bare "&" (read as written), bytes that are not UTF-8 text, a NUL byte (the document ends there) or text after the
    // root element (it is not read). Only places before the fault that stops the reading are
    // kept: the first fault of the file is either this place or that one.
    int MalformedRow() const { return mMalformedRow; }
    int MalformedColumn() const { return mMalformedColumn; }
    // What is wrong at that place; empty when nothing is.
    const char* MalformedText() const { return mMalformedText.c_str(); }

    // What the author is told of the file: "<file>, line <L>, column <C>: <what>" for its
    // first fault (and the fault that stopped the reading after a place read on), in the
    // words the pull parser uses too; empty for a sound file. A file without an element, a
    // comment that is never closed and UTF-16 text stop the reading as a parse error does.
    std::string Report(std::string_view file) const;
    // Whether the file gives its reader nothing: a parse error or no element.
    bool Refused() const { return Root() == nullptr; }

    // The document's first top-level element; null when there is none or on an error.
    const Element* Root() const { return HasError() ? nullptr : Get(mElements[0].firstChild); }
    const Element* FirstChild(const Element& element) const { return Get(element.firstChild); }
    const Element* NextSibling(const Element& element) const { return Get(element.nextSibling); }

    const Attribute* Attributes(const Element& element) const { return mAttributes.data() + element.firstAttribute; }
    // The attribute of that name (letter case counts); null when absent.
    const Attribute* FindAttribute(const Element& element, const char* name) const;

    static std::string_view Name(const Element& element) { return {element.name, element.nameSize}; }
    // Whether the element's name equals name with letter case (and '/' against '\') ignored.
    static bool NameIs(const Element& element, const char* name);

    // The text as it reads; decoded into scratch when it has to be. A decoded NUL ends it.
    static std::string_view Value(const Text& text, std::string& scratch);

    // The bytes the document holds: its text buffer and its element and attribute tables.
    size_t Footprint() const;
    // The bytes of its text buffer: no value read from it is longer.
    size_t TextBytes() const { return mBufferBytes; }

private:
    class Parser;

    const Element* Get(uint32_t index) const { return index ? &mElements[index] : nullptr; }
    void ParseBuffer(size_t size);

    std::unique_ptr<char[]> mBuffer;
    size_t mBufferBytes = 0;
    std::vector<Element> mElements;
    std::vector<Attribute> mAttributes;
    const char* mErrorText = nullptr;
    int mErrorRow = 0;
    int mErrorColumn = 0;
    int mStopRow = 0;
    int mStopColumn = 0;
    int mMalformedRow = 0;
    int mMalformedColumn = 0;
    std::string mMalformedText;
    // The fault that stopped the reading, in the author's words (none for a sound file) and
    // its place.
    std::string mStopText;
    int mStopTextRow = 0;
    int mStopTextColumn = 0;
};

} // namespace VFS
