// The element forms every saved-game record is written and read with: tags, counted
// collections and the optional collections that a record walks by name.
#pragma once

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <algorithm>

namespace ProfileIO {

// A child element whose text is the value, always written. A reader takes the next
// child element, whatever its name, so tags must stand in the written order; false
// when no child is left or its text does not read as the value.
template <class T>
bool SerializeTag(VFS::IOArchive& ar, const char* name, T& value)
{
    if (ar.isLoading() && ar.atSectionEnd())
        return false;
    if (!ar.enterTag(name))
        return false;
    return VFS::SerializeValue(ar.values(), value);
}

// The children named item of the current section; its iteration starts again afterwards.
int CountChildren(VFS::IOArchive& ar, const char* item);

// The item count of the collection section the archive stands in: written as "size"
// (also when 0); read from "size" when present and not negative, else by counting the
// children named item. A reader never takes more items than there are children, so a
// large "size" in a small file cannot make it allocate more than the file holds.
template <class T>
int SerializeCount(VFS::IOArchive& ar, const char* item, const tesk::vector<T>& items)
{
    if (ar.isSaving()) {
        VFS::SerializeSizeAttr(ar, items);
        return static_cast<int>(items.size());
    }
    int size = -1;
    VFS::TryReadIntAttr(ar, "size", size);
    const int children = CountChildren(ar, item);
    return size >= 0 ? std::min(size, children) : children;
}

// The body of a collection whose items are sections, the archive standing in the
// collection's own section. itemRoutine(archive, record) transfers one item; a false
// result ends the collection, the items after it keeping the values of a fresh record.
template <class T, class Routine>
void SerializeRecordItems(VFS::IOArchive& ar, const char* item, tesk::vector<T>& items, Routine itemRoutine)
{
    const int count = SerializeCount(ar, item, items);
    if (ar.isLoading()) {
        items.clear();
        items.Resize(static_cast<size_t>(std::max(count, 0)));
    }
    for (int i = 0; i < count; ++i) {
        const bool found = ar.enterSection(item);
        const bool ok = found && itemRoutine(ar, items[i]);
        ar.leaveSection();
        if (!ok)
            break;
    }
}

// The body of a collection whose items are tags holding one value each.
template <class T>
void SerializeValueItems(VFS::IOArchive& ar, const char* item, tesk::vector<T>& items)
{
    const int count = SerializeCount(ar, item, items);
    if (ar.isSaving()) {
        for (T& value : items) {
            ar.enterTag(item);
            VFS::SerializeValue(ar.values(), value);
        }
        return;
    }
    items.clear();
    items.Resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const bool found = ar.enterSection(item);
        const bool ok = found && ar.enterTag() && VFS::SerializeValue(ar.values(), items[i]);
        ar.leaveSection();
        if (!ok)
            break;
    }
}

// A collection in its own section, entered by name: a writer always writes it, a reader
// searches forward for it and leaves the array empty when it is not there.
template <class T, class Routine>
void SerializeRecords(VFS::IOArchive& ar, const char* collection, const char* item, tesk::vector<T>& items,
                      Routine itemRoutine)
{
    if (ar.enterSection(collection))
        SerializeRecordItems(ar, item, items, itemRoutine);
    else if (ar.isLoading())
        items.clear();
    ar.leaveSection();
}

template <class T>
void SerializeValues(VFS::IOArchive& ar, const char* collection, const char* item, tesk::vector<T>& items)
{
    if (ar.enterSection(collection))
        SerializeValueItems(ar, item, items);
    else if (ar.isLoading())
        items.clear();
    ar.leaveSection();
}

// Writing half of the optional collections: only a collection that holds items is written.
template <class T, class Routine>
void SaveOptionalRecords(VFS::IOArchive& ar, const char* collection, const char* item, tesk::vector<T>& items,
                         Routine itemRoutine)
{
    if (!items.empty())
        SerializeRecords(ar, collection, item, items, itemRoutine);
}

template <class T>
void SaveOptionalValues(VFS::IOArchive& ar, const char* collection, const char* item, tesk::vector<T>& items)
{
    if (!items.empty())
        SerializeValues(ar, collection, item, items);
}

// "PROFILE: BAD SECTION" with the source place, into the log.
void LogBadSection(const char* file, int line);

// The reading half: the record's child sections in file order, each handed to
// readChild(archive, name), which reads the collection the archive now stands in and
// answers false for a name the record does not hold. Such a name is logged as a content
// error and ends the walk; the sections read before it stay.
template <class ReadChild>
void ReadOptionalSections(VFS::IOArchive& ar, ReadChild readChild)
{
    for (;;) {
        const bool found = ar.enterNextSection();
        const bool known = found && readChild(ar, nstd::string(ar.tagName()));
        ar.leaveSection();
        if (!found)
            return;
        if (!known) {
            LogBadSection(__FILE__, __LINE__);
            return;
        }
    }
}

} // namespace ProfileIO
