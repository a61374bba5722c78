// LocationBoardOwner: what a location board needs of the in-game screen it lies on (the
// in-game board implements it): the state of the play, the dialogs, the mouse, the heads-up
// display, the sliding panel and the belt, each doing nothing while its panel is missing,
// and the location's photo, which the screen makes for the board.
#pragma once

#include <functional>
#include <memory>

#include "Hints/HintSearch.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class Level_Cursor;
class LocationPhoto;
class Selectable;
namespace Fendle {
class Graphics;
class Widget;
}

namespace tesk {
class NameResolver;
}

class LocationBoardOwner {
public:
    virtual ~LocationBoardOwner() = default;

    // Defines the lookups of the names the location's levels give into the game around the
    // location: belt items and task events (tesk/core/ContentNames.h).
    virtual void DefineGameNames(tesk::NameResolver& names) const { (void)names; }
    // Looks up the names the game around the location gave (the belt's file) once the location
    // is read; location defines the location's lookups.
    virtual void ResolveGameNames(const std::function<void(tesk::NameResolver&)>& location) { (void)location; }

    // ---- The play ----
    // False while the diary is shown or a photo is being taken.
    virtual bool IsPlayActive() const = 0;
    // The opening fade of the screen is over.
    virtual bool IsFadeInFinished() const = 0;
    // Writes the location's progress into the profile and saves it.
    virtual void SaveState(bool leaving) = 0;
    // The holder of the carried object.
    virtual Level_Cursor* GetLevelCursor() const = 0;
    // The mouse position the screen took at its last update.
    virtual TVector2<float> GetMousePos() const = 0;
    virtual Selectable* GetHoveredObject() = 0;
    virtual void DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text,
                             const Fendle::TPoint<int>& position) = 0;
    // Developer mode: the object panel over the play, and away again.
    virtual void SetDevelopObjectControl(Fendle::Widget* panel) = 0;
    virtual void RemoveDevelopObjectControl() = 0;
    // The location's photo, loaded with the player's photo folders.
    virtual std::unique_ptr<LocationPhoto> MakePhoto(const nstd::string& locationName) = 0;

    // ---- Dialogs ----
    virtual bool IsDialogActive() = 0;
    // Finishes the dialog bar on screen (all: every queued dialog too).
    virtual void FinishDialogs(bool all) = 0;
    // A press and a release of the play that nothing else took: the release passes the
    // dialog's text only when that text was already shown at the press.
    virtual void NoteDialogPress() = 0;
    virtual void FinishDialogsOnRelease() = 0;

    // ---- The heads-up display and the sliding panel ----
    virtual bool HasHud() const = 0;
    // The point lies on the display and not on the belt.
    virtual bool IsPointOnHudNotBelt(int x, int y) const = 0;
    // The display shows the puzzle and skip state of the current level.
    virtual void UpdateHudForLevel() = 0;
    virtual void SetPhotoNeeded(bool needed) = 0;
    // The display's buttons for a find-list level (true) or another.
    virtual void SetHudISpyLevel(bool ispy) = 0;
    // The display's shown flag and the time it has been hidden; false without a display.
    virtual bool GetHudState(bool& shown, float& hiddenSeconds) const = 0;
    virtual void SetHudHiddenTime(float seconds) = 0;
    // The sliding panel takes no clicks while disabled.
    virtual void SetSlidingPanelDisabled(bool disabled) = 0;
    // Out with the find list (extended) or back in, with the level its button leads to.
    virtual void SetSlidingPanelContent(bool extended, const nstd::string& targetLevel) = 0;

    // ---- The belt ----
    virtual bool HasBelt() const = 0;
    // The belt plays an operation and takes every click meanwhile.
    virtual bool IsBeltBusy() const = 0;
    // Finishes the belt's operation at once.
    virtual void HurryBelt() = 0;
    // The belt stays open while the popup of a belt item is.
    virtual void SetBeltActiveLevel(const nstd::string& levelName, bool leaving) = 0;
    // The belt's items in slot order, as the hint search sees them.
    virtual tesk::vector<HintSearchHost::BeltItem> GetBeltItems() const = 0;
    virtual int GetBeltSlotWidth() const = 0;
    virtual bool IsBeltItemInView(const nstd::string& id) const = 0;
    // Scrolls the belt at once to show the item; its slot's x on screen afterwards.
    virtual float ScrollBeltToItem(const nstd::string& id) = 0;
};
