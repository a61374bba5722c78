// Ovek::LoadParticleSystemDesc: reads a "ParticleSystem" file into a particle description.
#include "tesk/_ovek/LoadParticleSystemDesc.h"

#include "tesk/_ovek/VfsSerializeCollection.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"

namespace Ovek {

namespace {

// The child the scope has entered: resources first when present, then the keys.
bool ReadChildren(VFS::LoaderXml& ar, VFS::SectionScope& child, particle_system_desc& desc)
{
    if (ar.isTag("Resources")) {
        if (!desc.mResources.Load(ar, nullptr))
            return false;
        if (!child.Next())
            return false;
    }
    if (!ar.isTag("Params"))
        return false;
    desc.serialize(ar);
    VFS::SerializeCollection(ar, desc.mForceFields, "Field", "ForceFields");
    return true;
}

} // namespace

bool LoadParticleSystemDesc(VFS::LoaderXml& ar, particle_system_desc& desc)
{
    VFS::SectionScope root(ar, "ParticleSystem");
    if (!root.IsEntered())
        return false;
    VFS::SectionScope child(ar, nullptr);
    if (!child.EnterNext())
        return false;
    return ReadChildren(ar, child, desc);
}

} // namespace Ovek
