// The XML reader archive over a TinyXML document.
#include "tesk/core/VfsLoaderXml.h"

#include "tesk/core/PathUtils.h"
#include "tesk/core/XmlDocumentCheck.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace VFS {

namespace {

// The bottom cursor, the open sections and one value cursor; deeper sections are
// refused (entered as not found) and only counted, so enter and leave stay balanced.
constexpr int kMaxCursors = 32;

enum CursorKind { kRoot = 0, kSection = 1, kAttribute = 2, kTag = 3 };

struct Cursor {
    int kind = kRoot;
    const TiXmlElement* element = nullptr;
    const TiXmlElement* nextChild = nullptr;
    std::string text;
    std::string name;
};

const char* OwnText(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// Documents are read in blocks of this size.
constexpr int kReadBlock = 16384;

// A stream that tells its length is read into room made for all of it at once (up to this
// much; a longer one grows as it is read).
constexpr std::streamoff kMaxReserve = std::streamoff(64) << 20;

std::string ReadWhole(std::istream& stream)
{
    std::string text;
    if (std::streambuf* buffer = stream.good() ? stream.rdbuf() : nullptr) {
        const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        const std::streampos end = here != std::streampos(-1) ? buffer->pubseekoff(0, std::ios::end, std::ios::in)
                                                              : std::streampos(-1);
        if (end != std::streampos(-1) && buffer->pubseekpos(here, std::ios::in) == here && end > here)
            // Room for the parser's padding too.
            text.reserve(size_t(std::min(std::streamoff(end - here), kMaxReserve)) + 16);
    }
    char block[kReadBlock];
    for (;;) {
        stream.read(block, kReadBlock);
        const std::streamsize got = stream.gcount();
        if (got <= 0)
            break;
        text.append(block, static_cast<size_t>(got));
    }
    return text;
}

} // namespace

struct LoaderXml::Impl {
    TiXmlDocument document;
    bool parsed = false;
    const char* refusal = nullptr;
    Cursor cursors[kMaxCursors];
    int count = 0;
    int refusedDepth = 0;
    std::string currentName;

    Cursor& Top() { return cursors[count - 1]; }
    bool HasValueCursor() const { return cursors[count - 1].kind >= kAttribute; }
    // A popped cursor keeps its strings' storage for the next push.
    void Pop()
    {
        Cursor& cursor = cursors[--count];
        cursor.kind = kRoot;
        cursor.element = cursor.nextChild = nullptr;
        cursor.text.clear();
        cursor.name.clear();
    }
    void PopValue()
    {
        if (HasValueCursor())
            Pop();
    }
    // The current section below any value cursor; null while inside refused levels.
    Cursor* Section()
    {
        if (refusedDepth > 0)
            return nullptr;
        return &cursors[HasValueCursor() ? count - 2 : count - 1];
    }
    const TiXmlElement* SectionElement()
    {
        Cursor* section = Section();
        return section ? section->element : nullptr;
    }
    Cursor& Push(int kind, const TiXmlElement* element, const char* name)
    {
        Cursor& cursor = cursors[count++];
        cursor.kind = kind;
        cursor.element = element;
        cursor.nextChild = nullptr;
        cursor.text = OwnText(element);
        cursor.name = name ? name : "";
        return cursor;
    }
    bool EnterSection(const char* name, bool anyName);
};

LoaderXml::LoaderXml(std::istream& stream, const tesk::vfs::Path& path) { Open(stream, path); }

LoaderXml::~LoaderXml() = default;

void LoaderXml::Open(std::istream& stream, const tesk::vfs::Path& path)
{
    mImpl = std::make_unique<Impl>();
    SetPath(path, true);
    SetValueText({});
    std::string text = ReadWhole(stream);
    mImpl->refusal = XmlDocumentCheck::Refusal(text);
    if (!mImpl->refusal) {
        // Content text is UTF-8; the walk above follows the parser's reading of it.
        const std::string padded = XmlDocumentCheck::Padded(std::move(text));
        mImpl->document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
        mImpl->parsed = !mImpl->document.Error();
    }
    Cursor& root = mImpl->Push(kRoot, nullptr, nullptr);
    root.nextChild = mImpl->parsed ? mImpl->document.FirstChildElement() : nullptr;
}

bool LoaderXml::HasError() const { return !mImpl || !mImpl->parsed; }

int LoaderXml::ErrorRow() const { return mImpl && mImpl->document.Error() ? mImpl->document.ErrorRow() : 0; }

int LoaderXml::ErrorColumn() const { return mImpl && mImpl->document.Error() ? mImpl->document.ErrorCol() : 0; }

const char* LoaderXml::ErrorText() const
{
    if (!mImpl)
        return "No document";
    if (mImpl->refusal)
        return mImpl->refusal;
    return mImpl->document.Error() ? mImpl->document.ErrorDesc() : "";
}

const char* LoaderXml::tagName() const { return mImpl->currentName.c_str(); }

bool LoaderXml::atSectionEnd()
{
    Cursor* section = mImpl->Section();
    return !section || !section->nextChild;
}

bool LoaderXml::Impl::EnterSection(const char* name, bool anyName)
{
    PopValue();
    Cursor* parent = Section();
    if (!parent || count >= kMaxCursors - 1) {
        ++refusedDepth;
        currentName = name ? name : "";
        return false;
    }
    const TiXmlElement* found = parent->nextChild;
    while (found && !anyName && !(name && tesk::PathEquals(found->Value(), name)))
        found = found->NextSiblingElement();
    parent->nextChild = found ? found->NextSiblingElement() : nullptr;
    currentName = anyName ? (found ? found->Value() : "") : (name ? name : "");
    Cursor& cursor = Push(kSection, found, currentName.c_str());
    cursor.nextChild = found ? found->FirstChildElement() : nullptr;
    return found != nullptr;
}

bool LoaderXml::enterSection(const char* name) { return mImpl->EnterSection(name, false); }

bool LoaderXml::enterNextSection() { return mImpl->EnterSection(nullptr, true); }

bool LoaderXml::leaveSection()
{
    Impl& impl = *mImpl;
    impl.PopValue();
    bool left = true;
    if (impl.refusedDepth > 0)
        --impl.refusedDepth;
    else if (impl.count > 1)
        impl.Pop();
    else
        left = false;
    impl.currentName = impl.Top().name;
    return left;
}

bool LoaderXml::enterAttrib(const char* name)
{
    Impl& impl = *mImpl;
    impl.PopValue();
    const TiXmlElement* element = impl.SectionElement();
    const char* value = element && name ? element->Attribute(name) : nullptr;
    Cursor& cursor = impl.Push(kAttribute, value ? element : nullptr, name);
    cursor.text = value ? value : "";
    SetValueText(cursor.text);
    return value != nullptr;
}

bool LoaderXml::resetSection()
{
    Impl& impl = *mImpl;
    impl.PopValue();
    Cursor* section = impl.Section();
    if (!section)
        return false;
    if (section->kind == kRoot) {
        section->nextChild = impl.parsed ? impl.document.FirstChildElement() : nullptr;
        return false;
    }
    if (!section->element)
        return false;
    section->nextChild = section->element->FirstChildElement();
    section->text = OwnText(section->element);
    return true;
}

// The next child element's text, whatever its name; with no child left, the section's
// own text.
bool LoaderXml::enterTag(const char* name)
{
    Impl& impl = *mImpl;
    impl.PopValue();
    Cursor* section = impl.Section();
    if (section && section->nextChild) {
        const TiXmlElement* child = section->nextChild;
        section->nextChild = child->NextSiblingElement();
        SetValueText(impl.Push(kTag, child, name).text);
        return true;
    }
    SetValueText(section ? section->text : std::string());
    return section && section->element;
}

} // namespace VFS
