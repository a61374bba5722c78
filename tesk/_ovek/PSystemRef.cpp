// PSystemRef: how a game object names its particle effect, by resource id or by file, and the definition it resolves to.
#include "tesk/_ovek/PSystemRef.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

namespace {

// Finds the definition for a resource id or file name and keeps it for later calls. The resource
// manager is asked first; if it yields nothing, the file is looked for as written, then under the
// base folder, and a definition is built from it. mHolder records whether that definition is
// destroyed with its last holder or left to the manager.
constexpr uint32_t kContentOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// The file as written when it exists, else the same name under the base folder.
tesk::vfs::Path FindFile(const nstd::string& name, const tesk::vfs::Path& baseFolder)
{
    const tesk::vfs::Path direct(name);
    if (tesk::vfs::Resolve(direct, kContentOpenFlags))
        return direct;
    tesk::vfs::Path joined;
    if (tesk::vfs::ContainedJoin(baseFolder, name, joined) && tesk::vfs::Resolve(joined, kContentOpenFlags))
        return joined;
    // When neither place has the file, the plain name goes back, so the caller's own check fails
    // on it and reports it.
    return direct;
}

} // namespace

bool PSystemRef::Resolve(const tesk::vfs::Path& baseFolder, const tesk::vfs::Path& namedIn, int line)
{
    // Once a definition is held, later changes to mResourceId or mFilePath have no effect.
    if (mDefinition)
        return true;
    Fendle::ResourceManager* manager = Fendle::ResourceManager::Get();
    if (!mResourceId.empty() && manager) {
        mDefinition = static_cast<Ovek::particle_system_definition*>(manager->GetPSystem(mResourceId));
        if (mDefinition)
            mHolder = Ovek::MakeBorrowedDefinitionHolder(mDefinition);
        else if (!manager->declares(mResourceId))
            tesk::ReportNamesNothing(namedIn.c_str(), line, "particle system id", mResourceId.c_str(),
                                     "among the resources");
    }
    // An id that is declared but not loaded is not reported and also falls through to the file.
    if (!mDefinition && !mFilePath.empty()) {
        bool readOk = false;
        const tesk::vfs::Path file = FindFile(mFilePath + ".xml", baseFolder);
        if (!tesk::vfs::Resolve(file, kContentOpenFlags))
            tesk::ReportNamesNothing(namedIn.c_str(), line, "particle system file", mFilePath.c_str(),
                                     ("(no file " + mFilePath + ".xml, nor in " + baseFolder.Text() + ")").c_str());
        // readOk is not consulted: a failed read still yields a definition holding defaults.
        auto built = Ovek::BuildDefinitionFromFile(file, nstd::string(), VFS::ResScope{manager, file.Folder()}, readOk);
        mDefinition = built.get();
        mHolder = Ovek::MakeOwnedDefinitionHolder(built.release());
    }
    return mDefinition != nullptr;
}
