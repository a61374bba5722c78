// One folder of the file system's folder tree, listing the files registered below it.
#include "tesk/core/FolderNode.h"

#include "tesk/core/Pak.h"
#include "tesk/core/PathUtils.h"

namespace tesk::vfs {

namespace {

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

void FolderNode::Link(PakEntry* entry)
{
    for (PakEntry** link = &files; *link; link = &(*link)->next) {
        if (SameName((*link)->name, entry->name.c_str(), entry->name.size())) {
            *link = (*link)->next;
            break;
        }
    }
    entry->folder = this;
    entry->next = files;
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
