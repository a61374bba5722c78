// OrbMode: the visual mode of a dark level: its clipped front image, the commands that show it,
// change it and switch the light, and its saved records.
#pragma once

#include "Events/GameEventRecords.h"
#include "Game/VisualMode/ClippedImage.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/VfsFwd.h"

// The level that owns an orb mode: switches the location's light and the level's lens together.
class OrbModeOwner {
public:
    virtual void SwitchOrb(bool on) = 0;

protected:
    ~OrbModeOwner() = default;
};

class OrbMode : public Ovek::GCRefable, public Ovek::Subscriber<GameEvent_VisualMode> {
public:
    // Where every orb lens mask lives.
    static constexpr const char* kMaskPath = "locations/!Orb/Orb/mask";

    explicit OrbMode(OrbModeOwner* owner);
    ~OrbMode() override;

    // Reads the level's "OrbMode" element.
    void Load(VFS::IOArchive& ar, const nstd::string& levelName, const nstd::string& levelFolder);
    // Adds the clipped image to the group once, and keeps the group for ShowFrontImage.
    void AttachTo(Ovek::SGxVecGroup* group);
    void ShowFrontImage(bool on);
    void GetMaskImage();
    void ResetMask();
    void SetLensPosition(TVector2<float> point);
    void SetLensShown(bool on);

    void OnVisualMode(const GameEvent_VisualMode& event);
    void OnEvent(GameEvent_VisualMode& event) override { OnVisualMode(event); }

    // Kind 1: the show bits (2 lens, 4 front image); kind 4: the depth in thousandths and the
    // front image relative to the level's folder.
    GameEvent_VisualMode SaveState(int kind) const;
    void RestoreState(const GameEvent_VisualMode& record);

    const nstd::string& GetName() const { return mName; }
    ClippedImage* GetClipped() const { return mClipped.get(); }

private:
    float DepthOf(int parameter) const;
    // The level folder joined with a path from content; empty when the path would leave it.
    nstd::string InFolder(const nstd::string& path) const;

    nstd::string mName;
    ClippedImagePtr mClipped;
    nstd::string mFolder;
    OrbModeOwner* mOwner;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mFrontGroup;
};

using OrbModePtr = boost::intrusive_ptr<OrbMode>;
