// Particle definitions built from "ParticleSystem" files, for the resource manager and for game objects.
#include "tesk/_ovek/ParticleFiles.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/LoadParticleSystemDesc.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/_ovek/emitter_shape.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"

namespace Ovek {

namespace {

// told: the file's reader reported a fault of it (what it swallowed may be what is missing).
ParticleFileRead ReadDescription(const tesk::vfs::Path& path, particle_system_desc& desc, bool& told)
{
    told = true;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream || !*stream)
        return ParticleFileRead::kMissing;
    VFS::LoaderXml loader(*stream, path);
    if (loader.HasError())
        return ParticleFileRead::kMalformed;
    // A file without any element is told here, naming it, and then counts as one that does
    // not read: the entry goes on with the defaults.
    const bool element = loader.enterNextSection();
    loader.leaveSection();
    loader.resetSection();
    if (!element) {
        tesk::ReportContentError(tesk::ContentErrorIn(path.c_str(), "the particle system holds no element").c_str());
        return ParticleFileRead::kMalformed;
    }
    told = loader.Told();
    if (LoadParticleSystemDesc(loader, desc))
        return ParticleFileRead::kRead;
    // Markup read past, which its reader told, may have taken what is missing: told once.
    return loader.Told() ? ParticleFileRead::kMalformed : ParticleFileRead::kIncomplete;
}

// Whether an entry of this id is declared, in the file's own resources or the manifest: one
// that is declared and does not load tells its own fault.
bool Declared(const particle_system_desc& desc, const nstd::string& id)
{
    for (const VFS::ResRef& resource : desc.mResources.Resources())
        if (resource && resource->mId == id)
            return true;
    Fendle::ResourceManager* manager = Fendle::ResourceManager::Get();
    return manager != nullptr && manager->FindRes(id, Fendle::ResourceManager::kAny) != nullptr;
}

// The picture and the mask a description names, when they name nothing: the system goes on
// without them. A picture the file's user gives instead is not the file's name.
void TellNamesOfNothing(const tesk::NameUses& names, const particle_system_desc& desc, bool pictureGiven)
{
    tesk::NameResolver resolver;
    resolver.Define(tesk::names::kImage, [&](const tesk::NameUse& use, std::string& where) {
        where = "among the file's resources or the resource manifest";
        return pictureGiven || desc.mPicture || Declared(desc, nstd::string(use.name.c_str())) ? tesk::NameFound::kFound
                                                                                              : tesk::NameFound::kMissing;
    });
    resolver.Define(tesk::names::kImageFile, [&](const tesk::NameUse&, std::string& where) {
        where = "(it loads as no image, beside the file nor from the data root)";
        return desc.mEmitterType != kEmitterTypes("mask") || desc.mMask ? tesk::NameFound::kFound : tesk::NameFound::kMissing;
    });
    resolver.Resolve(names);
}

class ManagerParticles final : public Fendle::ResourceManager::PSystemMaker {
public:
    void* Build(const nstd::string& xmlPath, const nstd::string& imageId, Fendle::ResourceManager& manager,
                nstd::string& error) override
    {
        ParticleFileRead read = ParticleFileRead::kRead;
        const tesk::vfs::Path file(xmlPath);
        auto definition = BuildDefinitionFromFile(file, imageId, VFS::ResScope{&manager, file.Folder()}, read);
        if (read == ParticleFileRead::kMissing)
            error = "Particle System file not found: ";
        else if (read == ParticleFileRead::kIncomplete)
            error = "Particle System load failed : ";
        return definition.release();
    }

    void* Copy(void* definition, const nstd::string& imageId, Fendle::ResourceManager& manager) override
    {
        auto* copy = new particle_system_definition(*static_cast<particle_system_definition*>(definition));
        if (!imageId.empty())
            copy->emitter.picture = manager.GetImageIfLoaded(imageId);
        return copy;
    }

    void Free(void* definition) override { delete static_cast<particle_system_definition*>(definition); }
};

} // namespace

std::unique_ptr<particle_system_definition> BuildDefinitionFromFile(const tesk::vfs::Path& path,
                                                                     const nstd::string& imageId,
                                                                     const VFS::ResScope& scope,
                                                                     ParticleFileRead& read)
{
    particle_system_desc desc;
    bool told = true;
    tesk::NameUses names;
    {
        tesk::CollectNames collect(names);
        read = ReadDescription(path, desc, told);
    }
    if (!imageId.empty())
        desc.mImageId = imageId;
    desc.ResolveMask(scope);
    // A file told as damaged may have lost the resources it names: named once, as damaged.
    if (read == ParticleFileRead::kRead && !told)
        TellNamesOfNothing(names, desc, !imageId.empty());
    auto definition = std::make_unique<particle_system_definition>();
    BuildParticleDefinition(*definition, desc);
    return definition;
}

std::unique_ptr<particle_system_definition> BuildDefinitionFromFile(const tesk::vfs::Path& path,
                                                                     const nstd::string& imageId,
                                                                     const VFS::ResScope& scope, bool& readOk)
{
    ParticleFileRead read = ParticleFileRead::kRead;
    auto definition = BuildDefinitionFromFile(path, imageId, scope, read);
    readOk = read == ParticleFileRead::kRead;
    return definition;
}

void InstallParticleResources()
{
    static ManagerParticles maker;
    Fendle::ResourceManager::SetPSystemMaker(&maker);
}

} // namespace Ovek
