// One folder of the file system's folder tree, listing the files registered below it.
#include "tesk/core/FolderNode.h"

#include "tesk/core/Pak.h"
#include "tesk/core/PathUtils.h"

namespace tesk::vfs {

namespace {

// Keeps a tree of folders, linked by first child and sibling, each with a doubly linked list of
// file entries. Names match only at equal length, so a shared beginning is not enough. A folder
// owns its child folders and frees them on destruction, while entries are only linked in.
bool SameName(const nstd::string& a, const char* b, size_t length)
{
    return a.size() == length && PathCompareN(a.c_str(), b, length) == 0;
}

}  // namespace

FolderNode::~FolderNode()
{
    Clear();
}

FolderNode* FolderNode::Child(const char* childName, size_t length, bool create)
{
    for (FolderNode* child = children; child; child = child->sibling)
        if (SameName(child->name, childName, length))
            return child;
    if (!create)
        return nullptr;
    auto* node = new FolderNode;
    node->parent = this;
    node->name = nstd::string(childName, length);
    node->sibling = children;
    children = node;
    return node;
}

void FolderNode::Link(PakEntry* entry, const PakEntry* registered)
{
    PakEntry* replaced = nullptr;
    // The index's entry spares the search only if it sits in this folder under this name. Null
    // skips the search too, so a wrong null would leave two files of one name.
    if (registered && registered->folder == this && SameName(registered->name, entry->name.c_str(), entry->name.size())) {
        replaced = const_cast<PakEntry*>(registered);
    } else if (registered) {
        for (PakEntry* file = files; file; file = file->next) {
            if (SameName(file->name, entry->name.c_str(), entry->name.size())) {
                replaced = file;
                break;
            }
        }
    }
    if (replaced) {
        (replaced->prev ? replaced->prev->next : files) = replaced->next;
        if (replaced->next)
            replaced->next->prev = replaced->prev;
        replaced->next = replaced->prev = nullptr;
    }
    // Linking follows unlinking, so an entry that replaces itself just moves to the head.
    entry->folder = this;
    entry->prev = nullptr;
    entry->next = files;
    if (files)
        files->prev = entry;
    files = entry;
}

void FolderNode::Clear()
{
    // Siblings are freed in a loop, so only the depth of the tree recurses.
    while (children) {
        FolderNode* child = children;
        children = child->sibling;
        delete child;
    }
    files = nullptr;
}

}  // namespace tesk::vfs
