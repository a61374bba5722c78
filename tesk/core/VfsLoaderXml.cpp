// The XML reader archive over a parsed document.
#include "tesk/core/VfsLoaderXml.h"

#include "tesk/core/ContentElements.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Debug.h"
#include "tesk/core/XmlTree.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace VFS {

namespace {

// The bottom cursor, the open sections and one value cursor; deeper sections are
// refused (entered as not found) and only counted, so enter and leave stay balanced. The
// first element refused for it is told.
constexpr int kMaxCursors = 32;
constexpr int kMaxSections = kMaxCursors - 2;

enum CursorKind { kRoot = 0, kSection = 1, kAttribute = 2, kTag = 3 };

using Element = XmlTree::Element;

struct Cursor {
    int kind = kRoot;
    const Element* element = nullptr;
    const Element* nextChild = nullptr;
    std::string name;
    // The names a reader asked for among the section's children (entered by name, tested with
    // isTag, read as tags): what an element it did not take may be.
    std::vector<std::string> asked;
    // Names of tags sought and not found among the children left: none of a later child either
    // (the next child only moves on until the section is reset), so they are not sought again.
    std::vector<std::string> absent;
    // The attribute names a reader asked for in the section, found or not: what an attribute it
    // did not ask for may be.
    std::vector<std::string> askedAttributes;
};

// Most names kept per section for the reports: a reader's dispatch table is far smaller.
constexpr size_t kMostAsked = 64;

} // namespace

struct LoaderXml::Impl {
    XmlTree document;
    Cursor cursors[kMaxCursors];
    int count = 0;
    int refusedDepth = 0;
    // The file as the archive was opened on, for the one report of an element too deep.
    std::string file;
    bool depthTold = false;
    std::string currentName;
    uint64_t lookedThrough = 0;
    // Room for a value whose entities or white space are decoded.
    std::string scratch;
    // One mark per element of the document: a reader took it (ContentElements.h).
    std::vector<uint8_t> taken;
    // One mark per attribute of the document: a reader asked for it or passed it over.
    std::vector<uint8_t> attributeAsked;
    // Taken elements left with an attribute not asked for, and the names asked for in them: told
    // when the reading ends, unless a later pass over the element asked for it.
    struct Unasked {
        const Element* element;
        std::vector<std::string> names;
    };
    std::vector<Unasked> unasked;
    bool tellUntaken = true;

    // A file told not sound (markup read past may have swallowed or moved any element): what
    // its reader missed is not told again.
    bool Unsound() const { return document.HasError() || document.MalformedRow() != 0 || depthTold; }
    bool Taken(const Element* element) const { return element && taken[document.IndexOf(*element)] != 0; }
    void Take(const Element* element)
    {
        if (element)
            taken[document.IndexOf(*element)] = 1;
    }
    static void Ask(Cursor& section, const char* name)
    {
        if (!name || !*name || section.asked.size() >= kMostAsked)
            return;
        for (const std::string& asked : section.asked)
            if (asked == name)
                return;
        section.asked.emplace_back(name);
    }
    // The section below the current one, for an element entered through it; null at the top.
    Cursor* ParentOf(Cursor* section)
    {
        return section && section > &cursors[0] ? section - 1 : nullptr;
    }
    void TellUntakenChildren(const Cursor& section);
    void KeepUnasked(const Element* element, const std::vector<std::string>& names);
    void TellUnasked();
    void TellChildrenOfValue(const Element* value);

    Cursor& Top() { return cursors[count - 1]; }
    bool HasValueCursor() const { return cursors[count - 1].kind >= kAttribute; }
    void Pop() { cursors[--count].kind = kRoot; }
    void PopValue()
    {
        if (!HasValueCursor())
            return;
        // A value's element holds no elements: any it holds is told.
        if (Top().kind == kTag)
            TellChildrenOfValue(Top().element);
        TellMalformedValue(Top());
        Pop();
    }
    // The value channel of the archive, whose number or flag read from the value left may
    // have been malformed.
    const ValueInpTxt* values = nullptr;
    bool TellsMalformed(const Cursor& value) const
    {
        return values && values->Malformed() && value.element && tellUntaken && !Unsound();
    }
    void TellMalformedValue(const Cursor& value);
    // The current section below any value cursor; null while inside refused levels.
    Cursor* Section()
    {
        if (refusedDepth > 0)
            return nullptr;
        return &cursors[HasValueCursor() ? count - 2 : count - 1];
    }
    const Element* SectionElement()
    {
        Cursor* section = Section();
        return section ? section->element : nullptr;
    }
    // A popped cursor keeps its name's storage for the next push.
    Cursor& Push(int kind, const Element* element, std::string_view name)
    {
        Cursor& cursor = cursors[count++];
        cursor.kind = kind;
        cursor.element = element;
        cursor.nextChild = nullptr;
        cursor.name.assign(name);
        cursor.asked.clear();
        cursor.absent.clear();
        cursor.askedAttributes.clear();
        return cursor;
    }
    std::string_view OwnText(const Element* element)
    {
        return element ? XmlTree::Value(element->text, scratch) : std::string_view();
    }
    bool EnterSection(const char* name, bool anyName);
    void TellTooDeep(const Cursor& parent, const char* name, bool anyName);
};

LoaderXml::LoaderXml(std::istream& stream, const tesk::vfs::Path& path) { Open(stream, path); }

// The reading ends: the sections its reader left open are left now, so that what they hold and
// no reader took is told too.
LoaderXml::~LoaderXml()
{
    if (!mImpl)
        return;
    Impl& impl = *mImpl;
    impl.PopValue();
    for (int i = impl.count - 1; i > 0; --i)
        impl.TellUntakenChildren(impl.cursors[i]);
    impl.TellUnasked();
}

void LoaderXml::Open(std::istream& stream, const tesk::vfs::Path& path)
{
    mImpl = std::make_unique<Impl>();
    mImpl->file = path.c_str();
    SetPath(path, true);
    SetValueText({});
    mImpl->values = &TextValues();
    mImpl->document.Read(stream);
    mImpl->taken.assign(mImpl->document.ElementCount(), 0);
    mImpl->attributeAsked.assign(mImpl->document.AttributeCount(), 0);
    ReportFaults(path);
    Cursor& root = mImpl->Push(kRoot, nullptr, {});
    root.nextChild = mImpl->document.Root();
}

// One report for the file, at its first fault: a place that was read on (whatever it
// swallowed is lost) and, when reading then stopped, that fault too. The author is told
// whichever reader opened the file; the reader only learns that it did not read.
void LoaderXml::ReportFaults(const tesk::vfs::Path& path) const
{
    const std::string text = mImpl->document.Report(path.c_str());
    if (!text.empty())
        tesk::ReportContentError(text.c_str());
}

bool LoaderXml::HasError() const { return !mImpl || mImpl->document.Refused(); }

bool LoaderXml::Told() const { return HasError() || MalformedRow() != 0 || mImpl->depthTold; }

int LoaderXml::ErrorRow() const { return mImpl ? mImpl->document.ErrorRow() : 0; }

int LoaderXml::ErrorColumn() const { return mImpl ? mImpl->document.ErrorColumn() : 0; }

int LoaderXml::MalformedRow() const { return mImpl ? mImpl->document.MalformedRow() : 0; }

int LoaderXml::MalformedColumn() const { return mImpl ? mImpl->document.MalformedColumn() : 0; }

size_t LoaderXml::MostHeld(size_t longestName) const
{
    if (!mImpl)
        return 0;
    // Each cursor's name and the current name hold at most one name; the decoding scratch and
    // the value channel's copy at most one value each.
    const size_t names = size_t(kMaxCursors + 1) * (longestName + 1);
    return sizeof(Impl) + mImpl->document.Footprint() + names + 2 * mImpl->document.TextBytes();
}

const char* LoaderXml::ErrorText() const { return mImpl ? mImpl->document.ErrorText() : "No document"; }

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
        if (parent && !depthTold)
            TellTooDeep(*parent, name, anyName);
        ++refusedDepth;
        currentName = name ? name : "";
        return false;
    }
    if (!anyName)
        Ask(*parent, name);
    const Element* found = parent->nextChild;
    if (found)
        ++lookedThrough;
    while (found && !anyName && !(name && XmlTree::NameIs(*found, name)))
        if ((found = document.NextSibling(*found)) != nullptr)
            ++lookedThrough;
    parent->nextChild = found ? document.NextSibling(*found) : nullptr;
    Cursor& cursor = Push(kSection, found,
                          anyName ? (found ? XmlTree::Name(*found) : std::string_view()) : std::string_view(name ? name : ""));
    cursor.nextChild = found ? document.FirstChild(*found) : nullptr;
    currentName = cursor.name;
    if (!anyName)
        Take(found);
    return found != nullptr;
}

// The element a section too deep would have entered, when there is one: the author learns
// that it, and what it holds, is not read.
void LoaderXml::Impl::TellTooDeep(const Cursor& parent, const char* name, bool anyName)
{
    const Element* found = parent.nextChild;
    while (found && !anyName && !(name && XmlTree::NameIs(*found, name)))
        found = document.NextSibling(*found);
    if (!found)
        return;
    depthTold = true;
    const std::string what = "the element \"" + std::string(XmlTree::Name(*found)) + "\" is nested deeper than " +
                             std::to_string(kMaxSections) + " elements; it is not read, nor anything inside it";
    tesk::ReportContentError(tesk::ContentErrorAt(file, int(found->line), 0, what).c_str());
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
    else if (impl.count > 1) {
        impl.TellUntakenChildren(impl.Top());
        impl.Pop();
    }
    else
        left = false;
    impl.currentName = impl.Top().name;
    return left;
}

bool LoaderXml::enterAttrib(const char* name)
{
    Impl& impl = *mImpl;
    impl.PopValue();
    const Element* element = impl.SectionElement();
    if (element && name)
        tesk::NoteValueRead(XmlTree::Name(*element), name, File().c_str(), int(element->line));
    const XmlTree::Attribute* attribute = element && name ? impl.document.FindAttribute(*element, name) : nullptr;
    if (attribute)
        impl.attributeAsked[impl.document.IndexOf(*attribute)] = 1;
    if (Cursor* section = impl.Section(); section && element && name &&
                                          section->askedAttributes.size() < kMostAsked &&
                                          std::find(section->askedAttributes.begin(), section->askedAttributes.end(),
                                                    name) == section->askedAttributes.end())
        section->askedAttributes.emplace_back(name);
    if (element && name)
        impl.lookedThrough += attribute ? uint64_t(attribute - impl.document.Attributes(*element)) + 1
                                        : element->attributeCount;
    impl.Push(kAttribute, attribute ? element : nullptr, name ? name : "");
    SetValueText(attribute ? XmlTree::Value(attribute->value, impl.scratch) : std::string_view());
    return attribute != nullptr;
}

bool LoaderXml::resetSection()
{
    Impl& impl = *mImpl;
    impl.PopValue();
    Cursor* section = impl.Section();
    if (!section)
        return false;
    if (section->kind == kRoot) {
        section->nextChild = impl.document.Root();
        return false;
    }
    if (!section->element)
        return false;
    section->nextChild = impl.document.FirstChild(*section->element);
    section->absent.clear();
    return true;
}

uint64_t LoaderXml::LookedThrough() const { return mImpl ? mImpl->lookedThrough : 0; }

int LoaderXml::Line() const
{
    if (!mImpl || mImpl->refusedDepth > 0 || mImpl->count == 0)
        return 0;
    const Cursor& top = mImpl->cursors[mImpl->count - 1];
    const Cursor& section = top.kind == kTag && top.element ? top : mImpl->cursors[mImpl->count - (top.kind >= kAttribute ? 2 : 1)];
    return section.element ? int(section.element->line) : 0;
}

// The next child element's text, whatever its name; with no child left, the section's
// own text.
bool LoaderXml::enterTag(const char* name)
{
    Impl& impl = *mImpl;
    impl.PopValue();
    Cursor* section = impl.Section();
    if (section && section->element && tesk::ReadLogOpen())
        tesk::NoteValueRead(XmlTree::Name(*section->element), "<" + std::string(name ? name : "") + ">",
                            File().c_str(), int(section->element->line));
    else
        tesk::NoteValueRead({}, {});
    if (section && name)
        Impl::Ask(*section, name);
    // A section with a text of its own is a value: read whole, whatever elements follow it.
    const bool ownText = !name && section && section->element && section->element->text.data &&
                         section->element->text.size > 0;
    if (section && section->nextChild && !ownText) {
        const Element* child = section->nextChild;
        // The child of that name when one is left: an element before it that no reader asked
        // for is passed over (told when the section is left), not read as the value.
        if (name && !XmlTree::NameIs(*child, name) &&
            std::find(section->absent.begin(), section->absent.end(), name) == section->absent.end()) {
            const Element* later = impl.document.NextSibling(*child);
            for (; later && !XmlTree::NameIs(*later, name); later = impl.document.NextSibling(*later))
                ++impl.lookedThrough;
            if (later)
                child = later;
            else if (section->absent.size() < kMostAsked)
                section->absent.emplace_back(name);
        }
        if (!name || XmlTree::NameIs(*child, name))
            impl.Take(child);
        section->nextChild = impl.document.NextSibling(*child);
        impl.Push(kTag, child, name ? name : "");
        SetValueText(impl.OwnText(child));
        return true;
    }
    SetValueText(section ? impl.OwnText(section->element) : std::string_view());
    return section && section->element;
}

bool LoaderXml::enterText()
{
    Impl& impl = *mImpl;
    impl.PopValue();
    Cursor* section = impl.Section();
    if (section && section->element && tesk::ReadLogOpen())
        tesk::NoteValueRead(XmlTree::Name(*section->element), "<>", File().c_str(), int(section->element->line));
    else
        tesk::NoteValueRead({}, {});
    SetValueText(section ? impl.OwnText(section->element) : std::string_view());
    return section && section->element;
}

// A number or a flag the reader read from the value left, and could not make of its text, is
// told once at the element's line with the text: the reader has kept its default (or what it
// could read before the fault) and goes on.
void LoaderXml::Impl::TellMalformedValue(const Cursor& value)
{
    if (!TellsMalformed(value))
        return;
    const std::string where = value.kind == kTag ? "element \"" + value.name + "\""
                                                 : "attribute \"" + value.name + "\" of \"" +
                                                       std::string(XmlTree::Name(*value.element)) + "\"";
    const bool flag = std::string_view(values->Malformed()) == "flag";
    tesk::ReportNotANumber(file, int(value.element->line), values->Text(), where, flag ? "flag (true or false)" : "number");
}

bool LoaderXml::ValueTold() const
{
    if (!mImpl || mImpl->count == 0)
        return false;
    const Impl& impl = *mImpl;
    return impl.HasValueCursor() && impl.TellsMalformed(impl.cursors[impl.count - 1]);
}

// A value read as a tag is its element's text: whatever elements it holds, no reader reads.
void LoaderXml::Impl::TellChildrenOfValue(const Element* value)
{
    if (!tellUntaken || Unsound() || !value)
        return;
    if (Taken(value))
        KeepUnasked(value, {});
    for (const Element* child = document.FirstChild(*value); child; child = document.NextSibling(*child))
        if (!Taken(child)) {
            Take(child);
            tesk::ReportElementNotRead(file, int(child->line), XmlTree::Name(*child), XmlTree::Name(*value), {});
        }
}

// A taken section left: each child no reader took is told, with the names the reader asked for
// there. A section not taken is told by its own parent, and nothing inside it.
void LoaderXml::Impl::TellUntakenChildren(const Cursor& section)
{
    if (!tellUntaken || Unsound() || section.kind != kSection || !section.element || !Taken(section.element))
        return;
    KeepUnasked(section.element, section.askedAttributes);
    for (const Element* child = document.FirstChild(*section.element); child; child = document.NextSibling(*child))
        if (!Taken(child))
            tesk::ReportElementNotRead(file, int(child->line), XmlTree::Name(*child), XmlTree::Name(*section.element),
                                       section.asked);
}

void LoaderXml::Impl::KeepUnasked(const Element* element, const std::vector<std::string>& names)
{
    const XmlTree::Attribute* attributes = document.Attributes(*element);
    for (uint32_t i = 0; i < element->attributeCount; ++i)
        if (!attributeAsked[document.IndexOf(attributes[i])]) {
            if (unasked.size() < tesk::kMostUnreadKept)
                unasked.push_back({element, names});
            return;
        }
}

// The reading ends: each attribute of a taken element that no pass over it asked for is told once.
void LoaderXml::Impl::TellUnasked()
{
    if (!tellUntaken || Unsound()) {
        unasked.clear();
        return;
    }
    for (const Unasked& kept : unasked) {
        const XmlTree::Attribute* attributes = document.Attributes(*kept.element);
        for (uint32_t i = 0; i < kept.element->attributeCount; ++i) {
            uint8_t& asked = attributeAsked[document.IndexOf(attributes[i])];
            if (asked)
                continue;
            asked = 1;
            tesk::ReportAttributeNotRead(file, int(kept.element->line),
                                         std::string_view(attributes[i].name, attributes[i].nameSize),
                                         XmlTree::Name(*kept.element), kept.names);
        }
    }
    unasked.clear();
}

void LoaderXml::PassOverAttribute(const char* name)
{
    Impl& impl = *mImpl;
    const Element* element = impl.SectionElement();
    if (!element)
        return;
    const XmlTree::Attribute* attributes = impl.document.Attributes(*element);
    for (uint32_t i = 0; i < element->attributeCount; ++i)
        if (!name || std::string_view(attributes[i].name, attributes[i].nameSize) == name)
            impl.attributeAsked[impl.document.IndexOf(attributes[i])] = 1;
}

bool LoaderXml::isTag(const char* name) const
{
    Impl& impl = *mImpl;
    Cursor* section = impl.Section();
    if (!section || section->kind != kSection || !section->element || !name)
        return IOArchive::isTag(name);
    if (Cursor* parent = impl.ParentOf(section))
        Impl::Ask(*parent, name);
    const bool is = XmlTree::NameIs(*section->element, name);
    if (is)
        impl.Take(section->element);
    return is;
}

void LoaderXml::TakeSection()
{
    if (Cursor* section = mImpl->Section(); section && section->kind == kSection)
        mImpl->Take(section->element);
}

void LoaderXml::PassOverChildren(const char* name)
{
    Impl& impl = *mImpl;
    const Element* element = impl.SectionElement();
    if (!element)
        return;
    for (const Element* child = impl.document.FirstChild(*element); child; child = impl.document.NextSibling(*child))
        if (!name || XmlTree::NameIs(*child, name))
            impl.Take(child);
    if (!name)
        PassOverAttribute(nullptr);
}

void LoaderXml::TellUntaken(bool on)
{
    if (mImpl)
        mImpl->tellUntaken = on;
}

} // namespace VFS
