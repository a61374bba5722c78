// Ovek::AnyProperties: entries, lookup, inheritance and loading typed values.
#include "tesk/misc/AnyProperties.h"

#include <memory>
#include <string>

#include "tesk/core/AsciiCase.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/PropertyNames.h"

namespace Ovek {

namespace {

AnyProperties::Entry* AsEntry(DLinkedBase* link)
{
    return static_cast<AnyProperties::Entry*>(link);
}

void AppendEntry(DLinkedBase& head, const char* key, const boost::any& value)
{
    auto entry = std::make_unique<AnyProperties::Entry>();
    entry->key = key;
    entry->value = value;
    head.PushBack(entry.release());
}

template <class T>
T ReadOne(VFS::ValueIOStream& values, T value)
{
    VFS::SerializeValue(values, value);
    return value;
}

// A property with none of the typed attributes is its element's own text; one without that
// either gives nothing (a misspelt attribute, or an element put in that is no property): told.
// One that holds elements has them told as not read instead, and in a file told not sound
// (markup read past) nothing more is told.
nstd::string ReadOwnText(VFS::IOArchive& archive, const nstd::string& key)
{
    VFS::EnterTagOf(archive, nullptr, tesk::kText);
    const nstd::string text = ReadOne(archive.values(), nstd::string());
    const auto* xml = dynamic_cast<const VFS::LoaderXml*>(&archive);
    if (text.empty() && xml != nullptr && !xml->Told() && archive.atSectionEnd() && archive.Line() > 0) {
        const std::string file = archive.File().c_str();
        const int line = archive.Line();
        tesk::ReportContentErrorOnce(
            std::string("property") + '\0' + file + '\0' + std::to_string(line) + '\0' + key.c_str(),
            tesk::CutErrorText(tesk::ContentErrorAt(
                file, line, 0,
                "property \"" + std::string(key.c_str()) +
                    "\" gives no value (no float, int, point, rect, bool, text or texts attribute, nor a text of its own)")));
    }
    return text;
}

} // namespace

AnyProperties::~AnyProperties()
{
    Clear();
}

AnyProperties::Entry* AnyProperties::Find(const char* key) const
{
    for (DLinkedBase* link = mEntries.Next(); link != &mEntries; link = link->Next()) {
        if (tesk::EqualsNoCase(AsEntry(link)->key, key))
            return AsEntry(link);
    }
    return nullptr;
}

boost::any& AnyProperties::operator[](const char* key)
{
    if (Entry* entry = Find(key))
        return entry->value;
    AppendEntry(mEntries, key, boost::any());
    return AsEntry(mEntries.Prev())->value;
}

void AnyProperties::Inherit(const AnyProperties& other)
{
    // Collected first and appended after the loop, so inheriting from itself adds nothing.
    DLinkedBase clones;
    for (const Entry* entry = other.First(); entry != nullptr; entry = other.Next(entry)) {
        if (Find(entry->key) == nullptr)
            AppendEntry(clones, entry->key.c_str(), entry->value);
    }
    while (clones.IsLinked())
        mEntries.PushBack(clones.Next());
}

void AnyProperties::Clear()
{
    while (mEntries.IsLinked())
        delete AsEntry(mEntries.Next());
}

const AnyProperties::Entry* AnyProperties::First() const
{
    return mEntries.IsLinked() ? AsEntry(mEntries.Next()) : nullptr;
}

const AnyProperties::Entry* AnyProperties::Next(const Entry* entry) const
{
    DLinkedBase* link = entry->Next();
    return link != &mEntries ? AsEntry(link) : nullptr;
}

int AnyProperties::Size() const
{
    int count = 0;
    for (const Entry* entry = First(); entry != nullptr; entry = Next(entry))
        ++count;
    return count;
}

void AnyProperties::Load(VFS::IOArchive& archive)
{
    // Every enterNextSection, found or not, is matched by one leaveSection.
    while (archive.enterNextSection()) {
        LoadValue(archive);
        archive.leaveSection();
    }
    archive.leaveSection();
}

void AnyProperties::LoadValue(VFS::IOArchive& archive)
{
    // A property of any name: the element's name is its key.
    archive.TakeSection();
    const nstd::string key = archive.tagName();
    boost::any& value = (*this)[key];
    VFS::ValueIOStream& values = archive.values();
    // A property's value is a number or a text its readers look up by key.
    if (VFS::EnterAttribOf(archive, "float", tesk::kNumber)) {
        value = ReadOne(values, 0.0f);
    } else if (VFS::EnterAttribOf(archive, "int", tesk::kNumber)) {
        value = ReadOne(values, 0);
    } else if (VFS::EnterAttribOf(archive, "point", tesk::kNumber)) {
        Fendle::TPoint<int> point;
        VFS::SerializeIntPair(values, point.x, point.y);
        value = point;
    } else if (VFS::EnterAttribOf(archive, "rect", tesk::kNumber)) {
        Fendle::TRect<int> rect;
        VFS::SerializeIntQuad(values, rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        value = rect;
    } else if (VFS::EnterAttribOf(archive, "bool", tesk::kNumber)) {
        value = ReadOne(values, true);
    } else if (const char* scope = ""; const tesk::NameKind* kind = tesk::DeclaredPropertyName(key.view(), scope)) {
        // A property declared a name: recorded with its kind, file and line.
        if (VFS::EnterAttribOf(archive, "text", *kind)) {
            const nstd::string text = ReadOne(values, nstd::string());
            tesk::RecordName(*kind, text.view(), archive.File().c_str(), archive.Line(), scope);
            value = text;
        } else {
            value = ReadOwnText(archive, key);
        }
    } else if (VFS::EnterAttribOf(archive, "text", tesk::kText)) {
        value = ReadOne(values, nstd::string());
    } else if (VFS::EnterAttribOf(archive, "texts", tesk::kText)) {
        value = ReadOne(values, tesk::vector<nstd::string>());
    } else {
        value = ReadOwnText(archive, key);
    }
}

} // namespace Ovek
