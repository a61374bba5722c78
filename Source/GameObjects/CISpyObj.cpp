// Find-list objects: listed by the find list, reported to it when found, bursting into
// particles shaped like their picture.
#include "GameObjects/CISpyObj.h"

#include "tesk/_fendle/ImageLib.h"
#include "Events/GameNames.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/emitter_shape.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Generator.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// Depth of the burst: in front of every picture of the level.
constexpr float kBurstDepth = -10000.0f;

} // namespace

CISpyObj::CISpyObj(int32_t kind) : GameObject(kind)
{
    mHighlight = Ovek::Color(kSpyHighlight);
}

bool CISpyObj::IsEnabled() const
{
    // Clickable only between SetInSpyList and Finish: the first sets mListed and the second clears
    // it.
    return GameObject::IsEnabled() && mListed;
}

void CISpyObj::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    GameObject::LoadAttributes(ar, strings);
    bool own = false;
    // Without a true "use_own_particle" the other two attributes are not read and mDoneParticle
    // stays null here; SetupInLevel may still create one.
    if (!VFS::TryReadBoolAttr(ar, "use_own_particle", own) || !own)
        return;
    mDoneParticle = new OwnDoneParticle();
    nstd::string id;
    if (VFS::ReadNameAttr(ar, "own_particle", tesk::kText, id)) {
        // The content gives the particle system's id without its prefix.
        mDoneParticle->particleId = "PS_" + id;
        // Recorded with the prefix on, as PlayDoneParticle looks it up: "star" in the content is
        // recorded as "PS_star".
        tesk::RecordName(tesk::names::kParticleSystem, mDoneParticle->particleId.c_str(), ar.File().c_str(), ar.Line());
    }
    VFS::ReadNameAttr(ar, "own_particle_mask", tesk::names::kFile, mDoneParticle->maskPath);
}

void CISpyObj::SetupInLevel(GameObjectOwner* level)
{
    GameObject::SetupInLevel(level);
    // Other kinds burst only if their element asked for a particle of their own. A kSpyObj without
    // one gets a default record here, which SetAnimaPath can then fill with a mask.
    if (mKind != kSpyObj)
        return;
    mVisibility.cursor = -1;
    if (!mDoneParticle)
        mDoneParticle = new OwnDoneParticle();
}

void CISpyObj::SetAnimaPath(const nstd::string& path)
{
    // Only the first path given counts: maskResolved turns later calls away, so a change of
    // picture does not change the mask. The record must exist by then, so a path set before
    // LoadAttributes or SetupInLevel has made it is dropped.
    if (!mDoneParticle || mDoneParticle->maskResolved || mFinished)
        return;
    mDoneParticle->maskResolved = true;
    if (mDoneParticle->maskPath.empty()) {
        // With no mask named, the object's own picture shapes the burst.
        mDoneParticle->maskPath = path;
        return;
    }
    // A mask named in the object's element lies beside the object's picture.
    tesk::vfs::Path joined;
    // For a picture "a/b/key.png" and a mask "m.png" the result is "a/b/m.png". If the join is
    // refused the path is cleared, and Finish then plays no burst.
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path(tesk::FolderOf(path)), mDoneParticle->maskPath, joined))
        mDoneParticle->maskPath = joined.Text();
    else
        mDoneParticle->maskPath.clear();
}

void CISpyObj::SetInSpyList(bool runBlock)
{
    mListed = true;
    if (runBlock)
        RunBlock("InSpyList");
}

void CISpyObj::Finish()
{
    // The handlers of the event raised below may release this object while its members are still
    // in use.
    GameObjectPtr keep(this);
    // Taken before the base class finishes the object, since mFinished may differ afterwards. The
    // burst plays on the first finish in play, not on a repeated one nor while a saved state is
    // restored; the event goes out in all these cases.
    const bool found = !mFinished && !mRestoring;
    GameObject::Finish();
    mListed = false;
    Ovek::GenerateEvent(GameEvent_CISpyObj_isDone{mSettings.name});
    if (found && mDoneParticle && !mDoneParticle->maskPath.empty())
        PlayDoneParticle();
}

void CISpyObj::RestoreState(const ObjectState& record)
{
    // Covers the whole base call, so a Finish reached from inside it counts as restored and plays
    // no burst.
    mRestoring = true;
    GameObject::RestoreState(record);
    mRestoring = false;
}

void CISpyObj::PlayDoneParticle()
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    const auto* shared = resources != nullptr ? static_cast<const Ovek::particle_system_definition*>(
                                                    resources->GetPSystem(mDoneParticle->particleId))
                                              : nullptr;
    // No resource manager or no such particle system means no burst; the object is already done by
    // now, so nothing else depends on it.
    if (shared == nullptr)
        return;
    // The burst's own copy: the shared definition keeps its shape for every other user.
    Ovek::particle_system_definition definition(*shared);
    boost::intrusive_ptr<Fendle::MemoryImage> mask(new Fendle::MemoryImage());
    // The emitter takes the mask's size, so a 64 by 32 picture gives an area 64 wide and 32 high.
    // If the picture can't be loaded or the shape can't be made, the burst still plays with the
    // shape the definition came with.
    if (ImageLib::LoadImage(mask.get(), mDoneParticle->maskPath, false, nstd::string())) {
        Ovek::emitter_shape_params params;
        params.width = static_cast<float>(mask->GetWidth());
        params.height = static_cast<float>(mask->GetHeight());
        params.ratio = 0.0f;
        params.mask = mask;
        params.mask_path = mDoneParticle->maskPath;
        if (boost::intrusive_ptr<Ovek::emitter_shape> shape = Ovek::create_emitter_shape("mask", params))
            definition.emitter.shape = shape;
    }
    // The position is read once, when the burst starts. The burst is added to the object's group,
    // not to the object's own picture.
    const Vector3 position = GetPos();
    mBurst = new Ovek::SGxPSys(definition, TVector2<float>(position.x, position.y), kBurstDepth,
                               TVector2<float>(0.0f, 0.0f));
    mGroup->addChild(mBurst.get());
}
