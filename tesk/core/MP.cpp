// The virtual file system's global object: mounted sources, folder tree, roots and index.
#include "tesk/core/MP.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "tesk/core/Debug.h"
#include "tesk/core/DirIterator.h"
#include "tesk/core/DirPak.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathInfo.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/UnzPak.h"
#include "tesk/core/Vfs.h"

namespace tesk::vfs {

namespace {

constexpr char kPakExtension[] = ".pak";
// sizeof counts the terminating null, so subtracting 1 leaves the 4 characters of the extension.
constexpr size_t kPakExtensionLength = sizeof kPakExtension - 1;

bool IsPackageName(const nstd::string& name)
{
    // The strict size test keeps the suffix pointer inside the name and rejects a name that is
    // nothing but the extension.
    return name.size() > kPakExtensionLength &&
           PathCompare(name.c_str() + name.size() - kPakExtensionLength, kPakExtension) == 0;
}

// The package files directly inside a folder, in ascending byte order of their names.
std::vector<std::string> PackagesIn(const Path& folder)
{
    std::vector<std::string> names;
    DirIterator it;
    for (bool more = it.Next(folder.Text()); more; more = it.Next())
        if (it.GetKind() == DirIterator::kFile && IsPackageName(it.Name()))
            names.emplace_back(it.Name().c_str(), it.Name().size());
    // Byte order puts "Z.pak" before "a.pak", as upper-case letters have the lower codes.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

MP::MP()
{
    mRoots[0] = &mTree;
}

MP::~MP()
{
    // The next pointer is read first, because it is lost with the deleted source.
    while (mSources) {
        Pak* next = mSources->Next();
        delete mSources;
        mSources = next;
    }
    mTree.Clear();
    mIndex.Clear();
    std::fill(std::begin(mRoots), std::end(mRoots), nullptr);
    mRootCount = 0;
}

// Only replaces the head. The source must have been created with the current mSources as its
// successor, so no other source may be added between its creation and this call, or that one would
// drop out of the chain.
void MP::AddSource(std::unique_ptr<Pak> source)
{
    mSources = source.release();
}

// False only when the folder does not exist; a refused package is recorded by MountPak and does
// not stop the rest.
bool MP::MountDataPaks(const nstd::string& folder, const nstd::string& password)
{
    const Path path = ResourceFolder() / folder;
    if (!PathInfo(path.Text()).IsFolder())
        return false;
    // Later packages override earlier ones, so byte order decides which wins.
    for (const std::string& name : PackagesIn(path))
        MountPak(VFS::AddSlash(folder) + name.c_str(), password);
    return true;
}

bool MP::MountPak(const nstd::string& relativeName, const nstd::string& password)
{
    const std::string host = HostPathUnderResources(relativeName);
    // A missing package counts as success, so optional packages need no check by the caller.
    if (!PathInfo(host.c_str()).IsFile())
        return true;
    std::unique_ptr<UnzPak> pak = UnzPak::Open(relativeName, host, password, mSources);
    if (!pak) {
        // Kept, so that an error about a missing file can name the package it sat in.
        if (!mRefused.empty())
            mRefused += ", ";
        for (const char c : relativeName.view())
            mRefused.PushBack(c == '\\' ? '/' : c);
        return false;
    }
    // The reference outlives the move below, since the chain then owns the same object.
    UnzPak& mounted = *pak;
    AddSource(std::move(pak));
    mounted.ReadDirectory(*this);
    return true;
}

bool MP::MountDataDirs(const nstd::string& folder)
{
    std::unique_ptr<DirPak> pak = DirPak::Create(folder, ResourceFolder() / folder, mSources);
    if (!pak)
        return false;
    DirPak& mounted = *pak;
    AddSource(std::move(pak));
    mounted.RegisterAll(*this);
    return true;
}

void MP::RegisterFile(PakEntry& entry, const nstd::string& relativePath)
{
    FolderNode* folder = &mTree;
    const char* component = relativePath.c_str();
    for (const char* p = component; *p; ++p) {
        if (IsPathSeparator(*p)) {
            folder = folder->Child(component, size_t(p - component), true);
            component = p + 1;
        }
    }
    entry.name = nstd::string(component);
    // Looked up before Register below, so that Link receives the entry found under this path until
    // now, or null for a new path.
    const VfsIndex::Node* registered = mIndex.Find(relativePath.c_str());
    folder->Link(&entry, registered ? registered->entry : nullptr);
    mIndex.Register(relativePath, 0, &entry);
}

namespace {

// The folder the path leads to from `folder`, segment by segment; null when one is missing.
FolderNode* WalkTo(FolderNode* folder, const nstd::string& path)
{
    const char* component = path.c_str();
    while (folder && *component) {
        const size_t length = FirstSegmentLength(component);
        // Empty segments, as from doubled separators, stay in the same folder.
        if (length > 0)
            folder = folder->Child(component, length, false);
        component += component[length] ? length + 1 : length;
    }
    return folder;
}

} // namespace

FolderNode* MP::FindFolder(const nstd::string& path)
{
    return WalkTo(&mTree, path);
}

bool MP::HasFolder(const nstd::string& path)
{
    // Roots without a folder are null here, and WalkTo returns null for them.
    for (unsigned root = 0; root < mRootCount; ++root) {
        if (WalkTo(mRoots[root], path))
            return true;
    }
    return false;
}

void MP::AddOverlayRoot(const Path& path)
{
    if (mRootCount >= kMaxRoots) {
        LogPakProblem(path.Text(), "cannot be laid over the root: every overlay root is taken", nullptr);
        return;
    }
    // The index is used up even when the path is native or its folder is missing; that root then
    // stays null.
    const unsigned root = mRootCount++;
    if (path.IsNative())
        return;
    FolderNode* folder = FindFolder(path.Text());
    if (!folder)
        return;
    mRoots[root] = folder;
    // The empty prefix makes names relative to the overlay: "mods\x\gfx\a.png" laid over from
    // "mods\x" is indexed as "gfx\a.png". Only files already in the tree are covered, as
    // RegisterFile registers later ones under root 0 alone.
    RegisterBelow(*folder, nstd::string(), root);
}

void MP::RegisterBelow(FolderNode& folder, const nstd::string& prefix, unsigned root)
{
    for (FolderNode* child = folder.children; child; child = child->sibling)
        RegisterBelow(*child, prefix + child->name + "\\", root);
    for (PakEntry* file = folder.files; file; file = file->next)
        mIndex.Register(prefix + file->name, root, file);
}

bool MP::Lookup(const char* name, uint32_t flags, Found& out) const
{
    if (!name || !*name)
        return false;
    if (name[0] == '.' && IsPathSeparator(name[1]))
        name += 2;
    if (flags & kOpenNative) {
        // The low bits go to access() unchanged: kOpenNative | kOpenRead is 0x0C, masked to 4,
        // which is R_OK. With no access bit set, only existence is tested.
        if (::access(ToHostPath(name).c_str(), int(flags & kOpenAccessMask)) != 0)
            return false;
        out = Found{name, nullptr};
        return true;
    }
    const VfsIndex::Node* node = mIndex.Find(name);
    // When the owner of the found entry does not admit the flags, the lookup fails without trying
    // another source.
    if (!node || !node->entry->owner->Admits(flags))
        return false;
    // The name points into the caller's string, which must outlive the result.
    out = Found{name, node->entry};
    return true;
}

std::shared_ptr<std::istream> MP::Open(const Found& found) const
{
    if (found.entry)
        return found.entry->owner->OpenEntry(*found.entry);
    // The stream is returned even if the file could not be opened, so callers must test its state
    // as well as the pointer.
    return std::make_shared<std::ifstream>(ToHostPath(found.name), std::ios::in | std::ios::binary);
}

std::string HostPathUnderResources(const nstd::string& relative)
{
    return ToHostPath(Path(ResourceFolder() / relative).c_str());
}

void LogPakProblem(const nstd::string& sourceName, const char* problem, const char* memberName)
{
    std::ostream& log = TESK_LOG;
    log << "vfs: '" << sourceName.c_str() << "' " << problem;
    if (memberName)
        log << ": '" << memberName << "'";
    log << '\n';
}

}  // namespace tesk::vfs
