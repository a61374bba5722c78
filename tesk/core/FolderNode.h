// One folder of the file system's folder tree, listing the files registered below it.
#pragma once

#include <cstddef>

#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

struct PakEntry;

struct FolderNode
{
    FolderNode* parent = nullptr;
    nstd::string name;               // empty for the tree root
    PakEntry* files = nullptr;       // first file entry
    FolderNode* children = nullptr;  // first child folder
    FolderNode* sibling = nullptr;   // next folder of the same parent

    FolderNode() = default;
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;
    ~FolderNode();

    // The child folder of that name (compared through the path folding); created at
    // the head of the child list when missing and create is set, else null.
    FolderNode* Child(const char* childName, size_t length, bool create);
    // Links the entry at the head of the file list; a file of the same name is unlinked.
    // registered is what the file system's index holds for the entry's path: null when no file
    // of that path was registered, so none is looked for; the file replaced when it lies in
    // this folder; anything else makes the list be searched.
    void Link(PakEntry* entry, const PakEntry* registered);
    // Frees every child folder and forgets the files (their sources own them).
    void Clear();
};

}  // namespace tesk::vfs
