// The file system's index: folded relative path to the entry registered last under it.
#include "tesk/core/VfsIndex.h"

#include <cstring>

#include "tesk/core/PathUtils.h"

namespace tesk::vfs {

namespace {

// A key word keeps the low 28 bits of the hash; the top 4 name the root.
constexpr uint32_t kHashBits = 0x0FFFFFFFu;
constexpr unsigned kRootShift = 28;

}  // namespace

size_t VfsIndex::FoldedHash::operator()(std::string_view key) const
{
    return PathHash(key.data()) & kHashBits;
}

bool VfsIndex::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size() && PathCompareN(a.data(), b.data(), a.size()) == 0;
}

void VfsIndex::Register(const nstd::string& relativePath, unsigned root, PakEntry* entry)
{
    const uint32_t keyWord = (uint32_t(root) << kRootShift) | (PathHash(relativePath.c_str()) & kHashBits);
    auto found = mNodes.find(relativePath.view());
    if (found != mNodes.end()) {
        found->second = Node{keyWord, entry};
        return;
    }
    const nstd::string& key = mKeys.emplace_back(relativePath);
    mNodes.emplace(key.view(), Node{keyWord, entry});
}

const VfsIndex::Node* VfsIndex::Find(const char* path) const
{
    auto found = mNodes.find(std::string_view(path, std::strlen(path)));
    return found == mNodes.end() ? nullptr : &found->second;
}

void VfsIndex::Clear()
{
    mNodes.clear();
    mKeys.clear();
}

}  // namespace tesk::vfs
