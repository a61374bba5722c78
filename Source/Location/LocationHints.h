// LocationHints: what a location keeps for hints and its light: the player's hint pointer,
// the tip pointer with its timer, the light of dark levels, and the hint search over the
// location's levels and belt.
#pragma once

#include "Game/VisualMode/OrbLight.h"
#include "Hints/Hint.h"
#include "Hints/HintSearch.h"

#include <boost/intrusive_ptr.hpp>

class LocationBoard;
class Level_Board;

namespace Ovek {
class SGxVecGroup;
class SGxWidgetBase;
}
namespace Fendle {
class Graphics;
}

class LocationHints final : public HintSearchHost {
public:
    // The light is made only when the application property "OrbMode" is set.
    explicit LocationHints(LocationBoard& board);
    ~LocationHints();

    // The tip pointer's first wait and period, from the game settings.
    void SetTipTimes(float firstDelay, float period) { mTips->SetTipTimes(firstDelay, period); }

    // The player uses a hint.
    void UseHint();
    // One frame: the pointers and the tip timer run on while the location is paused; the
    // light follows the mouse only while it is not.
    void Update(float seconds, TVector2<float> mouse, bool paused = false);
    void Reset();
    // Draws the light over the level (unless already drawn this frame) and, with
    // drawPointers, the pointers, through the board's scene drawing. In the in-game screen
    // the display draws the pointers above the belt instead (AddPointerScenes).
    void Draw(Ovek::SGxWidgetBase& board, Fendle::Graphics& graphics, bool drawLight = true, bool drawPointers = true);
    // Puts what the pointer shows (its jump particle, then its hint object and particles)
    // into the group.
    void AddPointerScenes(Ovek::SGxVecGroup& group, Hint& pointer);

    Hint* GetHint() const { return mHint.get(); }
    Dorrin* GetTips() const { return mTips.get(); }
    OrbLight* GetLight() const { return mLight.get(); }

    // ---- HintSearchHost ----
    nstd::string GetCurrentLevel() override;
    nstd::string GetShownOrdinaryLevel() override;
    tesk::vector<nstd::string> GetLevelNames() override;
    bool IsPopup(const nstd::string& level) override;
    bool IsPuzzleMode(const nstd::string& level) override;
    bool IsFindListLevel(const nstd::string& level) override;
    nstd::string GetLevelFolder(const nstd::string& level) override;
    tesk::vector<GameObject*> GetObjects(const nstd::string& level) override;
    tesk::vector<GameObject*> GetBlockers(const nstd::string& level) override;
    void CollectHintPoints(const nstd::string& level, HintPointList& points, HintSearchContext context) override;
    bool HasBelt() override;
    tesk::vector<BeltItem> GetBeltItems() override;
    int GetBeltSlotWidth() override;
    bool IsBeltItemInView(const nstd::string& id) override;
    float ScrollBeltToItem(const nstd::string& id) override;
    bool HasHintState() override;
    nstd::string GetHintStateLevel() override;
    tesk::vector<nstd::string> GetHintStateObjects() override;
    tesk::vector<nstd::string> GetHintStateDialogs() override;
    bool HintStateSpendsHint() override;
    void ClosePopup() override;
    void ShowPointer(const HintPointPtr& point, bool findListLevel) override;
    void CloseOtherContainers(const nstd::string& level, const tesk::vector<nstd::string>& names) override;

private:
    Level_Board* FindLevel(const nstd::string& name) const;

    LocationBoard& mBoard;
    HintPtr mHint;
    boost::intrusive_ptr<Dorrin> mTips;
    OrbLightPtr mLight;
};
