// The hint search: which levels a hint asks, how far it follows jumps and belt items, which
// points win and what plays when nothing is found; the location board runs it when the
// player uses a hint.
#pragma once

#include "GameObjects/HintPointLists.h"

#include <set>

class GameObject;

// What the search needs of the location (the location board implements it). Levels are
// named by their level names.
class HintSearchHost {
public:
    // The open popup, else the shown level; empty when there is none.
    virtual nstd::string GetCurrentLevel() = 0;
    // The shown ordinary level behind a popup.
    virtual nstd::string GetShownOrdinaryLevel() = 0;
    // Every ordinary level and popup of the location.
    virtual tesk::vector<nstd::string> GetLevelNames() = 0;
    virtual bool IsPopup(const nstd::string& level) = 0;
    virtual bool IsPuzzleMode(const nstd::string& level) = 0;
    virtual bool IsFindListLevel(const nstd::string& level) = 0;
    // The level's folder with its trailing separator.
    virtual nstd::string GetLevelFolder(const nstd::string& level) = 0;
    // The level's objects in order, and its enabled blocker objects.
    virtual tesk::vector<GameObject*> GetObjects(const nstd::string& level) = 0;
    virtual tesk::vector<GameObject*> GetBlockers(const nstd::string& level) = 0;
    // The level's own hint points for the context (Level_Board::CollectHintPoints).
    virtual void CollectHintPoints(const nstd::string& level, HintPointList& points, HintSearchContext context) = 0;

    // The inventory belt, when the board has one.
    struct BeltItem {
        nstd::string id;
        nstd::string levelPath;  // the level the item opens, if any
        float x = 0.0f, y = 0.0f;
    };
    virtual bool HasBelt() = 0;
    // In slot order.
    virtual tesk::vector<BeltItem> GetBeltItems() = 0;
    virtual int GetBeltSlotWidth() = 0;
    virtual bool IsBeltItemInView(const nstd::string& id) = 0;
    // Scrolls at once to the item and gives its x afterwards.
    virtual float ScrollBeltToItem(const nstd::string& id) = 0;

    // The location's current hint state, when there is one.
    virtual bool HasHintState() = 0;
    virtual nstd::string GetHintStateLevel() = 0;
    virtual tesk::vector<nstd::string> GetHintStateObjects() = 0;
    virtual tesk::vector<nstd::string> GetHintStateDialogs() = 0;
    virtual bool HintStateSpendsHint() = 0;

    virtual void ClosePopup() = 0;
    // The player's hint pointer shows the point.
    virtual void ShowPointer(const HintPointPtr& point, bool findListLevel) = 0;
    // Close-ups the hint does not involve close.
    virtual void CloseOtherContainers(const nstd::string& level, const tesk::vector<nstd::string>& names) = 0;

protected:
    ~HintSearchHost() = default;
};

// A test a level must pass for the search to stop there.
class JumpLurcher {
public:
    virtual ~JumpLurcher() = default;
    virtual bool Test(const nstd::string& level, HintPointList& points) = 0;
};

class HintSearch;

// The ordinary hint: the level's item and two-point targets.
class JumpLurcherSimpleHint : public JumpLurcher {
public:
    explicit JumpLurcherSimpleHint(HintSearch& search) : mSearch(search) {}
    bool Test(const nstd::string& level, HintPointList& points) override;

private:
    HintSearch& mSearch;
};

// A level in puzzle mode.
class JumpLurcherPuzzleHint : public JumpLurcher {
public:
    explicit JumpLurcherPuzzleHint(HintSearchHost& host) : mHost(host) {}
    bool Test(const nstd::string& level, HintPointList& points) override;

private:
    HintSearchHost& mHost;
};

// The objects of the location's current hint state.
class JumpLurcherHumanHint : public JumpLurcher {
public:
    explicit JumpLurcherHumanHint(HintSearch& search) : mSearch(search) {}
    bool Test(const nstd::string& level, HintPointList& points) override;

private:
    HintSearch& mSearch;
};

class HintSearch {
public:
    // The common dialog that says there is nothing to find here.
    static constexpr const char* kNothingFoundDialog = "./locations/!CommonDialogs/hint_normal_levels.xml";
    // How long the pointer waits for a popup to close before pointing behind it.
    static constexpr float kPopupCloseDelay = 0.7f;

    explicit HintSearch(HintSearchHost& host) : mHost(host) {}

    // The whole use of a hint.
    void UseHint();

    using LevelMap = std::set<nstd::string>;
    bool FindHintTargets(const nstd::string& level, LevelMap& map, JumpLurcher& predicate, int& depth,
                         HintPointList& points);
    bool CollectLevelHintPoints(const nstd::string& level, HintPointList& points, bool human);
    // Shows one of the most urgent points on the pointer; false when none is left to show.
    bool ShowHint(HintPointList& points, const nstd::string& level);

    // The point ShowHint picked last (its dontWaste decides whether the hint is spent).
    const HintPointPtr& Chosen() const { return mChosen; }

private:
    LevelMap MakeMap(bool withPuzzles);
    void RaiseDialog(const nstd::string& path, bool common);
    void SpendHint();

    HintSearchHost& mHost;
    HintPointPtr mChosen;
};
