// A location double for level boards: it answers what a level asks of its location and
// records the jumps and pending-level counts the level hands to it.
#pragma once

#include "../GameObjects/ObjectTestSupport.h"
#include "GAME/LevelBoardOwner.h"
#include "GAME/Level_Board.h"
#include "GAME/Level_Cursor.h"
#include "GAME/Penalty.h"
#include "GAME/LocationLoadProgress.h"

#include <algorithm>
#include <vector>

namespace leveltest {

class TestLocation : public LevelBoardOwner {
public:
    const nstd::string& GetLocationName() const override { return name; }
    const nstd::string& GetLocationFolder() const override { return folder; }
    int GetLevelKind(const nstd::string&) const override { return 0; }
    bool IsPaused() const override { return paused; }
    bool IsTransitionRunning() const override { return transition; }
    Level_Board* GetCurrentLevel() const override { return current; }
    bool NoLevelPending() const override { return pending == 0; }
    void ChangePendingLevels(int delta) override { pending += delta; }
    void OnJumpLevel(const GameEvent_JumpLevel& record) override { jumps.push_back(record); }
    Penalty* GetPenalty() const override { return penalty.get(); }
    Level_Cursor* GetLevelCursor() const override { return cursor.get(); }
    TVector2<float> GetGameMousePos() const override { return mouse; }
    tesk::vector<Level_Board*> GetOrdinaryLevels() const override { return ordinary; }
    void SetPhotoNeeded(bool needed) override { photoNeeded.push_back(needed); }
    bool HasPhoto(const nstd::string& path) const override
    {
        return std::find(photos.begin(), photos.end(), path) != photos.end();
    }

    TVector2<float> mouse{0.0f, 0.0f};
    nstd::string name = "bay";
    nstd::string folder = "locations\\bay\\";
    bool paused = false;
    bool transition = false;
    tesk::vector<Level_Board*> ordinary;
    std::vector<nstd::string> photos;  // taken
    std::vector<bool> photoNeeded;     // what the display was told
    Level_Board* current = nullptr;
    int pending = 0;
    std::vector<GameEvent_JumpLevel> jumps;
    PenaltyPtr penalty;
    boost::intrusive_ptr<Level_Cursor> cursor;
};

inline LevelDesc Desc(const char* path, bool popup = false)
{
    LevelDesc desc;
    desc.path = path;
    desc.popup = popup;
    return desc;
}

// A level read and finished as the location builds it.
inline Level_BoardPtr FinishedLevel(TestLocation& location, const LevelDesc& desc)
{
    Level_BoardPtr level(new Level_Board(&location, desc));
    LocationLoadProgress progress;
    progress.stop = false;
    level->FinishLoading(progress);
    return level;
}

// A left click at a point of the screen: the location's mouse moves there, the level takes
// the position as at its update, then the press and the release.
inline void ClickAt(TestLocation& location, Level_Board& level, int x, int y)
{
    location.mouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
    level.UpdateLevel(0.0f);
    level.MouseDown(x, y, 0, 1);
    level.MouseUp(x, y, 0, 1);
}

} // namespace leveltest
