// The lookups of the names that are paths in the game's files.
#include "tesk/core/FileNames.h"

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"

namespace tesk {

// Turns a name use into a path, the scope joined with the name plus extension, and asks the file
// system whether it resolves. Both failures return kMissing and differ only in the text left in
// where, which stays untouched on success.
NameFound FindNamedFile(const NameUse& use, const char* extension, std::string& where)
{
    constexpr uint32_t kFlags = vfs::kOpenRead | vfs::kOpenPakEntries;
    const nstd::string written = nstd::string(use.name.c_str()) + extension;
    vfs::Path path;
    if (!vfs::ContainedJoin(vfs::Path(nstd::string(use.scope.c_str())), written, path)) {
        where = "(a path that leaves the game's data)";
        return NameFound::kMissing;
    }
    if (vfs::Resolve(path, kFlags))
        return NameFound::kFound;
    where = std::string("(no file ") + path.c_str() + ")";
    return NameFound::kMissing;
}

void DefineFileNames(NameResolver& names)
{
    names.Define(names::kFile,
                 [](const NameUse& use, std::string& where) { return FindNamedFile(use, "", where); });
    // With an empty scope, "levels/a" is looked up as "levels/a.xml"; a name already ending in
    // ".xml" gets it twice.
    names.Define(names::kScene,
                 [](const NameUse& use, std::string& where) { return FindNamedFile(use, ".xml", where); });
}

} // namespace tesk
