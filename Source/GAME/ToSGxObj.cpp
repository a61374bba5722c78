// Reading the scene and particle items of a level's content.
#include "GAME/ToSGxObj.h"

#include "Events/ActionRecords.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameNames.h"
#include "tesk/core/NameKinds.h"
#include "Misc/ObjectContainers.h"
#include "Settings/LevelDesc.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/PSystemRef.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/emitter_shape.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Turns the scene and particle items of a level's content into scene nodes and visuals of game
// objects. Load copies the attributes into the item and drops a path that would leave the level's
// folder. CreateNode later builds a node from that path, placed under an SGxPosition at the item's
// position, and CreateVisual wraps the same node in a container. An empty path or a file that is
// not found gives null, so callers must be ready for it.
void ReadItemPath(VFS::IOArchive& ar, const char* element, const tesk::NameKind& kind, nstd::string& path,
                  std::string_view scope = {})
{
    nstd::string written;
    if (!VFS::ReadNameAttr(ar, "path", kind, written, scope))
        return;
    // The base is empty here, so the path stays relative; the folder comes in only when the node
    // is made.
    if (!JoinContentPath(nstd::string(), written, path)) {
        ReportContentError(nstd::string(tesk::ContentErrorAt(ar.File().c_str(), ar.Line(), 0,
                                                             std::string(element) + " path \"" +
                                                                 tesk::ReportedPath(written.c_str()) +
                                                                 "\" leaves the level's folder")
                                            .c_str()));
        // An empty path is what CreateNode and MakeParticleNode take as nothing to show, so the
        // item's other attributes can still load.
        path = nstd::string();
    }
}

} // namespace

bool ToSGxObj::Load(VFS::IOArchive& ar)
{
    VFS::ReadNameAttr(ar, "name", tesk::kText, name);
    // A file below the level's folder (".xml" added), looked up with the level's names.
    ReadItemPath(ar, "SGxObject", tesk::names::kFile, path);
    VFS::ReadNameAttr(ar, "parent", tesk::kText, parent);
    if (tesk::DeclareRead declare(tesk::kNumber); ar.enterAttrib("pos"))
        VFS::SerializeFloatTriple(ar.values(), pos.x, pos.y, pos.z);
    return true;
}

bool PSysToSGxObj::Load(VFS::IOArchive& ar)
{
    // Kept so that MakeParticleNode can point its report at this element long after the archive
    // has moved on.
    line = ar.Line();
    VFS::ReadNameAttr(ar, "name", tesk::kText, name);
    VFS::ReadNameAttr(ar, "parent", tesk::kText, parent);
    // Told where the level's particle systems are made (the file is looked for there).
    ReadItemPath(ar, "PSystem", tesk::kText, path);
    Fendle::TRect<int> rect;
    VFS::TryReadRectAttr(ar, "rect", rect);
    float z = 0.0f;
    VFS::TryReadFloatAttr(ar, "z", z);
    // The rect's corner is used as it is, without centring: mX 100, mY 50, mWidth 200, mHeight 80
    // and z 5 give the position (100, 50, 5) and the size 200 by 80.
    pos = Vector3(static_cast<float>(rect.mX), static_cast<float>(rect.mY), z);
    size = TVector2<float>(static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight));
    return true;
}

Ovek::SGxNodePtr ToSGxObj::CreateNode(const nstd::string& folder, Ovek::SGxVisitor* texts) const
{
    if (path.empty())
        return Ovek::SGxNodePtr();
    // One that is not there was told with the level's names, at its line, before it is shown.
    const tesk::vfs::Path file(folder + path + ".xml");
    if (!tesk::vfs::Resolve(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
        return Ovek::SGxNodePtr();
    Ovek::SGxNodePtr root = LoadSceneTelling(file, "level object's scene");
    if (!root)
        return Ovek::SGxNodePtr();
    if (texts != nullptr)
        root->accept(*texts);
    return new Ovek::SGxPosition(pos, root.get());
}

Object_ContainerPtr ToSGxObj::CreateVisual(const nstd::string& folder, Ovek::SGxVisitor* texts) const
{
    Ovek::SGxNodePtr node = CreateNode(folder, texts);
    return node ? Object_ContainerPtr(new SGxObjContainer(node.get())) : Object_ContainerPtr();
}

namespace {

// The particle system of the item under a position node at the item's place.
boost::intrusive_ptr<Ovek::SGxPosition> MakeParticleNode(const PSysToSGxObj& item, const nstd::string& folder,
                                                         boost::intrusive_ptr<Ovek::SGxPSys>& system)
{
    // Every null return below comes before system is set, so a caller can test the returned node
    // alone.
    if (item.path.empty())
        return nullptr;
    // The reference reads defaults for a missing file; a missing file makes no visual.
    constexpr uint32_t kFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
    const nstd::string file = item.path + ".xml";
    tesk::vfs::Path inFolder;
    // The file is looked for as written first and below the level's folder second; it is reported
    // only when both lookups fail.
    if (!tesk::vfs::Resolve(tesk::vfs::Path(file), kFlags) &&
        !(tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), file, inFolder) && tesk::vfs::Resolve(inFolder, kFlags))) {
        // Named in the level's content; the item shows nothing.
        tesk::ReportNamesNothing((folder + LevelDesc::kContentFile).c_str(), item.line, "particle system", item.path.c_str(),
                                 ("(no file " + file + ", nor in " + folder + ")").c_str());
        return nullptr;
    }
    PSystemRef ref;
    // The reference takes the path without ".xml", while the check above needed the whole file
    // name.
    ref.mFilePath = item.path;
    if (!ref.Resolve(tesk::vfs::Path(folder)) || ref.mDefinition == nullptr)
        return nullptr;
    system = new Ovek::SGxPSys(*ref.mDefinition, Vector3(0.0f, 0.0f, 0.0f));
    // An emitter without a shape has nothing to resize, and the item's size is then ignored.
    if (system->definition().emitter.shape)
        system->definition().emitter.shape->resize(item.size);
    return new Ovek::SGxPosition(item.pos, system.get());
}

} // namespace

Ovek::SGxNodePtr PSysToSGxObj::CreateNode(const nstd::string& folder, Ovek::SGxVisitor*) const
{
    boost::intrusive_ptr<Ovek::SGxPSys> system;
    // Only CreateVisual needs the particle system itself; here the pointer just serves as the
    // output argument.
    return MakeParticleNode(*this, folder, system);
}

Object_ContainerPtr PSysToSGxObj::CreateVisual(const nstd::string& folder, Ovek::SGxVisitor*) const
{
    boost::intrusive_ptr<Ovek::SGxPSys> system;
    boost::intrusive_ptr<Ovek::SGxPosition> node = MakeParticleNode(*this, folder, system);
    if (!node)
        return Object_ContainerPtr();
    return new PSysContainer(node.get(), system.get(), !parent.empty());
}
