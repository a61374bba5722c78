// CISpyObj: one object of the level's find list, with the particle burst it leaves where it
// was found.
#pragma once

#include "GameObjects/GameObject.h"

// The burst of a found object: a particle system shaped by a mask picture.
struct OwnDoneParticle : Ovek::GCRefable {
    nstd::string particleId = "PS_OWN_IPSY";
    nstd::string maskPath;
    bool maskResolved = false;  // made relative to the object's picture once
};

class CISpyObj : public GameObject {
public:
    static constexpr uint32_t kSpyHighlight = 0xff00f5ff;

    explicit CISpyObj(int32_t kind = kSpyObj);

    // Only once the find list has listed it.
    bool IsEnabled() const override;
    void SetupInLevel(GameObjectOwner* level) override;
    void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings) override;
    // Tells the find list; the burst plays when this call finds the object, not when a
    // saved game brings it back found.
    void Finish() override;
    void SetAnimaPath(const nstd::string& path) override;
    void RestoreState(const ObjectState& record) override;

    // The find list placed the object; with runBlock its "InSpyList" block runs.
    void SetInSpyList(bool runBlock);

    bool IsListed() const { return mListed; }
    const OwnDoneParticle* DoneParticle() const { return mDoneParticle.get(); }
    // The burst node the last find added, or null.
    Ovek::SGxNode* BurstNode() const { return mBurst.get(); }

private:
    void PlayDoneParticle();

    boost::intrusive_ptr<OwnDoneParticle> mDoneParticle;
    Ovek::SGxNodePtr mBurst;
    bool mListed = false;
    bool mRestoring = false;
};
