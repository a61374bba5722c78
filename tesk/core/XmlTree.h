// A parsed XML document: its elements, their attributes and their own texts, read from one
// buffer that is never copied or rewritten. Names and values are spans of the buffer; a value
// with entities (or a text whose white space is condensed) is decoded when it is asked for.
//
// The document is read with the tokenizer the framework's pull parser reads with
// (core/XmlTokenizer.h): both read the same files, stop or read on at the same faults and tell
// them alike. A sound document reads as the documents our content has always been checked
// against (TinyXML's with its default settings and UTF-8 text): element texts have their white
// space condensed, and an element's own text is its first child node when that is text.
// Nesting, attribute counts and the file's size are capped, and the walk keeps its own stack,
// so no document can exhaust the call stack or take quadratic time.
#pragma once

#include "tesk/core/XmlTokenizer.h"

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
    static constexpr int kMaxNesting = tesk::xml::kMaxNesting;
    // Most attributes accepted on one element.
    static constexpr int kMaxAttributes = tesk::xml::kMaxAttributes;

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
        // The 1-based line of its start tag's "<"; 0 for the document itself.
        uint32_t line = 0;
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

    bool HasError() const { return mOutcome.Stopped(); }
    // What stopped the reading, in the author's words (without "reading stops there").
    const char* ErrorText() const { return mErrorText.c_str(); }
    // 1-based place of the fault that stopped the reading; 0 without one.
    int ErrorRow() const { return mOutcome.stop.line; }
    int ErrorColumn() const { return mOutcome.stop.column; }
    int StopRow() const { return mOutcome.stop.line; }
    int StopColumn() const { return mOutcome.stop.column; }
    // Which fault stopped the reading (kNone for none).
    tesk::xml::Fault StopFault() const { return mStopFault; }

    // The first place that is read on but is not sound XML (1-based; 0 when there is none):
    // an attribute without quotes or without a value, a "<" that opens no markup, a "<" inside
    // a quoted value, an entity that is none, bytes that are not UTF-8 text or control
    // characters, a NUL byte (the document ends there) or text after the root element (it is
    // not read). Only places read before a fault that stops the reading are kept.
    int MalformedRow() const { return mOutcome.past.line; }
    int MalformedColumn() const { return mOutcome.past.column; }
    // What is wrong at that place; empty when nothing is.
    const char* MalformedText() const { return mOutcome.pastWhat.c_str(); }

    // What the author is told of the file: "<file>, line <L>, column <C>: <what>" for its
    // first fault (and the fault that stopped the reading after a place read on), in the
    // words the pull parser uses too; empty for a sound file.
    std::string Report(std::string_view file) const { return mOutcome.Report(file); }
    // Whether the file gives its reader nothing: a fault stopped the reading, or no element.
    bool Refused() const { return Root() == nullptr; }

    // The first top-level element read, also when a fault stopped the reading afterwards (what
    // was read before it: elements whose start tag was read whole, with their attributes).
    const Element* FirstRead() const { return Get(mElements[0].firstChild); }
    // The document's first top-level element; null when there is none or on an error.
    const Element* Root() const { return HasError() ? nullptr : Get(mElements[0].firstChild); }
    const Element* FirstChild(const Element& element) const { return Get(element.firstChild); }
    const Element* NextSibling(const Element& element) const { return Get(element.nextSibling); }

    const Attribute* Attributes(const Element& element) const { return mAttributes.data() + element.firstAttribute; }
    // The attribute of that name (letter case counts); null when absent.
    const Attribute* FindAttribute(const Element& element, const char* name) const;

    // How many elements the document holds (the document itself counted) and each one's place
    // among them: for readers that keep a mark per element.
    size_t ElementCount() const { return mElements.size(); }
    size_t IndexOf(const Element& element) const { return size_t(&element - mElements.data()); }
    // The same for attributes.
    size_t AttributeCount() const { return mAttributes.size(); }
    size_t IndexOf(const Attribute& attribute) const { return size_t(&attribute - mAttributes.data()); }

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
    const Element* Get(uint32_t index) const { return index ? &mElements[index] : nullptr; }
    void ParseBuffer(size_t size, size_t fileSize);

    std::unique_ptr<char[]> mBuffer;
    size_t mBufferBytes = 0;
    std::vector<Element> mElements;
    std::vector<Attribute> mAttributes;
    tesk::xml::Outcome mOutcome;
    tesk::xml::Fault mStopFault = tesk::xml::Fault::kNone;
    std::string mErrorText;
};

} // namespace VFS
