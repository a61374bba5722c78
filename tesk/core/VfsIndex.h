// The file system's index: folded relative path to the entry registered last under it.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

struct PakEntry;

class VfsIndex
{
public:
    struct Node
    {
        uint32_t keyWord;  // root index in the top 4 bits, low 28 bits of the path hash
        PakEntry* entry;
    };

    // Registers the entry under its path relative to the root; a registration of a
    // path equal after folding replaces the earlier one.
    void Register(const nstd::string& relativePath, unsigned root, PakEntry* entry);
    // The node registered under that NUL-terminated path, or null.
    const Node* Find(const char* path) const;
    void Clear();

private:
    // Keys are NUL-terminated texts, hashed and compared through the path folding.
    struct FoldedHash
    {
        size_t operator()(std::string_view key) const;
    };
    struct FoldedEqual
    {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // The keys view into these strings, which never move.
    std::deque<nstd::string> mKeys;
    std::unordered_map<std::string_view, Node, FoldedHash, FoldedEqual> mNodes;
};

}  // namespace tesk::vfs
