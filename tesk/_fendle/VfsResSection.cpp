// Reading "Resources" sections and handing out their resources by id, owner first.
#include "tesk/_fendle/VfsResSection.h"

#include "tesk/_fendle/VfsResIO.Font.h"
#include "tesk/_fendle/VfsResIO.Image.h"
#include "tesk/core/VfsIOArchive.h"

namespace VFS {

ResSection::ResSection(ResMap* owner) : mOwner(owner)
{
    // Refers to the built-in kinds, so that a program linking this links them too.
    static const bool linked = ImageRes::Linked() && FontRes::Linked();
    (void)linked;
}

bool ResSection::Load(IOArchive& ar, const char* sectionName)
{
    mFolder = ar.Folder();
    if (!sectionName)
        return ReadChildren(ar);
    const bool entered = ar.enterSection(sectionName);
    const bool ok = entered && ReadChildren(ar);
    ar.leaveSection();
    return ok;
}

// An element of no resource kind is told by the archive when it is left, one that does not read
// is dropped; the resources after either are read all the same.
bool ResSection::ReadChildren(IOArchive& ar)
{
    bool allRead = true;
    for (;;) {
        const bool entered = ar.enterNextSection();
        if (!entered) {
            ar.leaveSection();
            return allRead;
        }
        ResRef resource = ResFactory::CreateFor(ar);
        const bool ok = resource && resource->Read(ar);
        ar.leaveSection();
        if (ok)
            mResources.push_back(std::move(resource));
        else if (resource)
            allRead = false;
    }
}

boost::any ResSection::get(const nstd::string& id)
{
    if (mOwner) {
        boost::any outer = mOwner->get(id);
        if (!outer.empty())
            return outer;
    }
    for (const ResRef& resource : mResources) {
        if (!(resource->mId == id))
            continue;
        if (!resource->IsLoaded())
            resource->Load(ResScope{this, mFolder});
        boost::any value;
        resource->Value(value);
        return value;
    }
    return boost::any();
}

} // namespace VFS
