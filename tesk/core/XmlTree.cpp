// The XML document parser: one pass over the tokens, elements and attributes into two tables.
#include "tesk/core/XmlTree.h"

#include "tesk/core/PathUtils.h"

#include <algorithm>
#include <cstring>

namespace VFS {

namespace {

using tesk::xml::kPadding;

// A stream that tells its length is read into room made for all of it at once (up to the
// largest document read; a longer one grows as it is read, up to one byte past it).
constexpr std::streamoff kMaxReserve = std::streamoff(tesk::xml::kMaxDocumentBytes) + 1;
// The starting capacity when the stream tells no length, or one of zero; it doubles from here as
// the stream is read.
constexpr size_t kReadBlock = 65536;

} // namespace

// Slot 0 stands for the document itself, so real elements start at index 1 and ParseBuffer can use
// 0 for "no child yet".
XmlTree::XmlTree() : mElements(1) {}

XmlTree::~XmlTree() = default;

// Reads from the stream's current position, not its beginning. At most kMaxDocumentBytes + 1 bytes
// are kept: the extra byte is what lets the tokenizer see that the file is too large and refuse
// it, instead of parsing a cut-off document.
void XmlTree::Read(std::istream& stream)
{
    size_t capacity = 0, size = 0;
    if (std::streambuf* buffer = stream.good() ? stream.rdbuf() : nullptr) {
        const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        const std::streampos end = here != std::streampos(-1) ? buffer->pubseekoff(0, std::ios::end, std::ios::in)
                                                              : std::streampos(-1);
        // The length counts only if the position could be restored. A stream at 100 with its end
        // at 1100 gets a capacity of 1000.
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
            if (stream.peek() == std::char_traits<char>::eof() || size > tesk::xml::kMaxDocumentBytes)
                break;
            // From 65536 the capacity goes to 131072 and on to 67108864, then to 67108865, where
            // the size test above ends the loop.
            capacity = std::min(capacity * 2, tesk::xml::kMaxDocumentBytes + 1);
            std::unique_ptr<char[]> grown(new char[capacity + kPadding]);
            std::memcpy(grown.get(), mBuffer.get(), size);
            mBuffer = std::move(grown);
            mBufferBytes = capacity + kPadding;
        }
        stream.read(mBuffer.get() + size, std::streamsize(capacity - size));
        // A short read at the end of the stream clears good() but still delivers bytes, so they
        // are counted before the loop condition is tested again.
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        size += size_t(got);
    }
    ParseBuffer(size, size);
}

// The text is copied because the tables point into mBuffer and the tokenizer needs NUL padding.
// Another Parse or Read replaces that buffer, so names and raw values taken earlier must not be
// used afterwards.
void XmlTree::Parse(std::string_view text)
{
    mBuffer.reset(new char[text.size() + kPadding]);
    mBufferBytes = text.size() + kPadding;
    std::memcpy(mBuffer.get(), text.data(), text.size());
    ParseBuffer(text.size(), text.size());
}

void XmlTree::ParseBuffer(size_t size, size_t fileSize)
{
    mElements.assign(1, Element{});
    mAttributes.clear();
    char* text = mBuffer.get();
    // This stays in bounds because both callers allocate kPadding bytes beyond their capacity.
    std::memset(text + size, 0, kPadding);
    // About one element per 64 bytes of a content file.
    mElements.reserve(std::min(size, tesk::xml::kMaxDocumentBytes) / 64 + 1);
    // Only a first guess, since the tables still grow when needed: 6400 bytes reserve 101 elements
    // and 201 attributes.
    mAttributes.reserve(std::min(size, tesk::xml::kMaxDocumentBytes) / 32 + 1);

    tesk::xml::Tokenizer tokens(text, fileSize, kMaxAttributes);
    tesk::xml::Tokenizer::Token token;
    // The open elements, the last child linked into each and whether each has a child node
    // yet; the bottom entries stand for the document.
    std::vector<uint32_t> open{0}, lastChild{0};
    std::vector<bool> hasChildNode{false};
    // Only the first child node can give an element its text: "<a>hi<b/></a>" has the text "hi",
    // while "<a><b/>hi</a>" has none. A comment or instruction in front also takes that place.
    auto setText = [&](Text value) {
        if (!hasChildNode.back()) {
            hasChildNode.back() = true;
            mElements[open.back()].text = value;
        }
    };
    for (;;) {
        const auto kind = tokens.Next(token);
        if (kind == tesk::xml::Tokenizer::kEnd || kind == tesk::xml::Tokenizer::kStopped)
            break;
        switch (kind) {
        case tesk::xml::Tokenizer::kStartTag: {
            const auto index = uint32_t(mElements.size());
            Element element;
            element.name = token.name.data;
            element.nameSize = token.name.size;
            element.firstAttribute = uint32_t(mAttributes.size());
            element.attributeCount = uint32_t(tokens.Attributes().size());
            // One byte before the name is the tag's "<". These positions only grow, which keeps
            // LineOf cheap.
            element.line = uint32_t(tokens.LineOf(token.name.data - 1));
            for (const tesk::xml::TokenAttribute& attribute : tokens.Attributes())
                mAttributes.push_back({attribute.name.data, attribute.name.size,
                                       {attribute.value.data, attribute.value.size,
                                        attribute.entities ? Text::kEntities : Text::kRaw}});
            mElements.push_back(element);
            // Marks the parent, so this must come before the new element is pushed.
            hasChildNode.back() = true;
            // Siblings form a chain by index: for "<a/><b/>" at the top, a (1) becomes firstChild
            // of slot 0 and b (2) becomes nextSibling of 1.
            if (lastChild.back())
                mElements[lastChild.back()].nextSibling = index;
            else
                mElements[open.back()].firstChild = index;
            lastChild.back() = index;
            if (!token.selfClosing) {
                open.push_back(index);
                lastChild.push_back(0);
                hasChildNode.push_back(false);
            }
            break;
        }
        case tesk::xml::Tokenizer::kEndTag:
            // The tokenizer passes an end tag only for the innermost open element, so the
            // document's bottom entries are never popped.
            open.pop_back();
            lastChild.pop_back();
            hasChildNode.pop_back();
            break;
        case tesk::xml::Tokenizer::kText:
            // A text of entities that give white space only is a node but no text.
            if (!token.blank)
                setText({token.text.data, token.text.size, token.plain ? Text::kRaw : Text::kCondensed});
            hasChildNode.back() = true;
            break;
        // An empty section still counts as the first child node, so later text is not taken.
        case tesk::xml::Tokenizer::kCData: setText({token.text.data, token.text.size, Text::kRaw}); break;
        default: hasChildNode.back() = true; break;
        }
    }
    // After a stopping fault the elements read so far stay in the tables; the outcome is what
    // tells a partial tree from a whole one.
    mOutcome = tokens.Result();
    mStopFault = tokens.StopFault();
    mErrorText = mOutcome.stopWhat;
    // mErrorText leaves out this ending, while mOutcome keeps the full wording.
    const std::string_view suffix = "; reading stops there";
    if (mErrorText.size() >= suffix.size() && mErrorText.compare(mErrorText.size() - suffix.size(), suffix.size(), suffix) == 0)
        mErrorText.resize(mErrorText.size() - suffix.size());
}

// Counts reserved capacity, not just the entries in use.
size_t XmlTree::Footprint() const
{
    return mBufferBytes + mElements.capacity() * sizeof(Element) + mAttributes.capacity() * sizeof(Attribute);
}

// Names must match byte for byte, unlike in NameIs. An element's attributes lie side by side in
// mAttributes, so a linear scan finds them; null means there is none.
const XmlTree::Attribute* XmlTree::FindAttribute(const Element& element, const char* name) const
{
    const size_t size = std::strlen(name);
    const Attribute* attribute = Attributes(element);
    for (const Attribute* end = attribute + element.attributeCount; attribute != end; ++attribute)
        if (attribute->nameSize == size && std::memcmp(attribute->name, name, size) == 0)
            return attribute;
    return nullptr;
}

// Element names are not NUL-terminated, so nameSize bounds the loop. Against "Items", an element
// "Item" passes the loop but fails the last test, as name[4] is "s".
bool XmlTree::NameIs(const Element& element, const char* name)
{
    for (uint32_t i = 0; i < element.nameSize; ++i)
        if (!name[i] || tesk::FoldPathByte(element.name[i]) != tesk::FoldPathByte(name[i]))
            return false;
    return name[element.nameSize] == '\0';
}


// Raw text is returned as a view into the document buffer and leaves scratch untouched. Other
// forms are decoded into scratch, so that view lasts only until scratch changes.
std::string_view XmlTree::Value(const Text& text, std::string& scratch)
{
    if (text.form == Text::kRaw)
        return {text.data ? text.data : "", text.size};
    tesk::xml::DecodeText(text.data, text.size, text.form == Text::kCondensed, scratch);
    // A decoded NUL ends the text.
    return std::string_view(scratch.c_str());
}

} // namespace VFS
