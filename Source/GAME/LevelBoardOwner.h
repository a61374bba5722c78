// LevelBoardOwner: what a level board needs of the location that owns it (the location
// board implements it, forwarding the in-game questions to the in-game board).
#pragma once

#include "Events/GameEventRecords.h"
#include "GameObjects/HintPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class Level_Board;
class Level_Cursor;
namespace tesk {
class NameResolver;
}
class OrbLight;
class Penalty;
class Selectable;
class StringTable;
namespace Fendle {
class Graphics;
class Widget;
}

class LevelBoardOwner {
public:
    virtual ~LevelBoardOwner() = default;

    // ---- The location ----
    virtual const nstd::string& GetLocationName() const = 0;
    // Ends with a separator.
    virtual const nstd::string& GetLocationFolder() const = 0;
    // The location's string table (level titles, tooltips, scene texts); may be null.
    virtual StringTable* GetStringTable() const { return nullptr; }
    // -1 when the location has no level of that path, 0 an ordinary level, 1 a popup.
    virtual int GetLevelKind(const nstd::string& levelPath) const
    {
        (void)levelPath;
        return -1;
    }
    // Defines into a level's resolver the lookups of the names it gives into the location and
    // the game around it: hint states, task events, belt items (tesk/core/ContentNames.h).
    virtual void DefineLocationNames(tesk::NameResolver& names) const { (void)names; }
    virtual bool IsPaused() const { return false; }
    virtual bool IsTransitionRunning() const { return false; }
    // The open popup when there is one, else the shown ordinary level.
    virtual Level_Board* GetCurrentLevel() const { return nullptr; }
    // No level waits for its first draw.
    virtual bool NoLevelPending() const { return true; }
    // +1 when a level enters the widget tree, -1 at its first draw.
    virtual void ChangePendingLevels(int delta) { (void)delta; }
    // The jump handler, called directly (a popup closing itself).
    virtual void OnJumpLevel(const GameEvent_JumpLevel& record) { (void)record; }
    virtual Penalty* GetPenalty() const { return nullptr; }
    // A level of the location was destroyed (GameEvent_Destroy).
    virtual void SetLevelDestroyed() {}
    virtual void UpdateTutorial(float dt) { (void)dt; }
    virtual bool IsRestoringLocation() const { return false; }
    // The in-game board's level cursor (the holder of the carried object); may be null.
    virtual Level_Cursor* GetLevelCursor() const { return nullptr; }
    virtual tesk::vector<Level_Board*> GetOrdinaryLevels() const { return {}; }
    virtual tesk::vector<Level_Board*> GetPopupLevels() const { return {}; }
    // The location's current story hint state: its level and its object names (as the hint
    // file gives them); false when the location has none.
    virtual bool GetHintState(nstd::string& level, tesk::vector<nstd::string>& objects) const
    {
        (void)level;
        (void)objects;
        return false;
    }

    // ---- The in-game board around the location ----
    virtual bool IsDialogActive() const { return false; }
    // Finishes the dialog bar on screen (all: every queued dialog too).
    virtual void FinishDialogs(bool all) { (void)all; }
    // The mouse position the in-game board took at its last update.
    virtual TVector2<float> GetGameMousePos() const { return TVector2<float>(0.0f, 0.0f); }
    virtual Selectable* GetHoveredObject() const { return nullptr; }
    virtual void DrawTooltip(Fendle::Graphics& g, const nstd::string& text)
    {
        (void)g;
        (void)text;
    }
    // The heads-up display shows the puzzle and skip state of the level.
    virtual void UpdateHudForLevel(Level_Board& level) { (void)level; }
    virtual void SetPhotoNeeded(bool needed) { (void)needed; }
    // The location's photo album holds that photo.
    virtual bool HasPhoto(const nstd::string& path) const
    {
        (void)path;
        return false;
    }
    // Resets both hints of the location.
    virtual void ResetHints() {}
    // The location's light of dark levels, when it has one.
    virtual OrbLight* GetOrbLight() const { return nullptr; }
    // The location's tip pointer shows the point a level's hint refresh chose.
    virtual void ShowTip(const HintPointPtr& point) { (void)point; }
    // The belt's items in slot order: id, slot centre on screen and slot width; empty
    // without a belt.
    struct BeltSpot {
        nstd::string id;
        float x = 0.0f, y = 0.0f;
        int size = 0;
    };
    virtual tesk::vector<BeltSpot> GetBeltSpots() const { return {}; }
    virtual void SetBeltActiveLevel(const nstd::string& levelName, bool leaving)
    {
        (void)levelName;
        (void)leaving;
    }
    // Developer mode: the in-game board shows the object panel over the play and takes it
    // away again (Game_Board::SetDevelopObjectControl / RemoveDevelopObjectControl).
    virtual void SetDevelopObjectControl(Fendle::Widget* panel) { (void)panel; }
    virtual void RemoveDevelopObjectControl() {}
};
