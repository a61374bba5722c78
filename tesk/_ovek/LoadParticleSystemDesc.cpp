// Ovek::LoadParticleSystemDesc: reads a "ParticleSystem" file into a particle description.
#include "tesk/_ovek/LoadParticleSystemDesc.h"

#include "tesk/_ovek/VfsSerializeCollection.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"

namespace Ovek {

namespace {

// From the child the scope has entered: the resources when present, then the keys. Any other
// element is told by the archive when the file's element is left.
bool ReadChildren(VFS::LoaderXml& ar, VFS::SectionScope& child, particle_system_desc& desc)
{
    bool resourcesRead = false;
    for (; child.IsEntered(); child.Next()) {
        if (!resourcesRead && ar.isTag("Resources")) {
            resourcesRead = true;
            if (!desc.mResources.Load(ar, nullptr))
                return false;
        } else if (ar.isTag("Params")) {
            desc.serialize(ar);
            VFS::SerializeCollection(ar, desc.mForceFields, "Field", "ForceFields");
            return true;
        }
    }
    return false;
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
