// GameEvents: the bundle of action lists that one reaction runs.
#pragma once

#include "Events/ActionRecords.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}

// One list per action kind, in the order of the file's elements, plus the single
// optional location-exit record. Reaction blocks, level triggers, photo and dialog
// points, container descriptions and belt items each hold one. A bundle is filled once
// while its owner is read and is not changed by running it.
class GameEvents : public Ovek::GCRefable {
public:
    GameEvents() = default;
    GameEvents(const GameEvents&) = default;
    GameEvents& operator=(const GameEvents&) = default;

    // Reads the element the archive stands on when its name (letter case ignored) is an
    // action: builds its record, runs its reader, applies the finishing step (default
    // object name, qualification, level of "SetPuzzleMode", story pages, ".Orb") and
    // appends it. False for any other element.
    bool LoadAction(VFS::IOArchive& ar, const ActionContext& context);
    // LoadAction for every child of the current element, in file order; true when at
    // least one child was an action.
    bool LoadActions(VFS::IOArchive& ar, const ActionContext& context);

    // Raises every record as its game event: list after list in the executor's order,
    // each list in file order, the location exit last. Bundles run by the handlers of
    // these events nest inside; nesting deeper than kMaxNesting is a content error (a
    // cycle of reactions) and ends the whole outermost run.
    void Execute() const;

    bool empty() const;

    // How deep bundles may run inside each other's events.
    static constexpr int kMaxNesting = 32;

    // The lists in declaration order.
    tesk::vector<GameEvent_LocationChageState> locationStates;
    tesk::vector<GameEvent_ChangeState> states;
    tesk::vector<GameEvent_setDone> dones;
    tesk::vector<GameEvent_Container> containers;
    tesk::vector<GameEvent_JumpLevel> jumps;  // "Jump" and "JumpPopup"
    tesk::vector<GameEvent_BeltPack> beltPackItems;
    tesk::vector<GameEvent_Dialog> dialogs;
    tesk::vector<GameEvent_DialogChoiceList> dialogChoiceLists;
    tesk::vector<GameEvent_MM> parallaxes;
    tesk::vector<GameEvent_TaskList> tasks;
    tesk::vector<GameEvent_HintState> hintStates;
    tesk::vector<GameEvent_SkipPoint> skipPoints;
    tesk::vector<GameEvent_SetPuzzleMode> puzzleModes;
    tesk::vector<GameEvent_setPhoto> photos;
    tesk::vector<GameEvent_setDiaryState> diaryStates;
    tesk::vector<GameEvent_Decapture> decaptures;
    tesk::vector<GameEvent_SetSelected> selects;
    tesk::vector<GameEvent_SetDeselect> deselects;
    tesk::vector<GameEvent_VisualMode> visualModes;  // "SetVisualMode" and "SetOrbMode"
    tesk::vector<GameEvent_CursorMode> cursorModes;
    tesk::vector<GameEvent_ShowHUD> showHUDs;
    tesk::vector<GameEvent_HideGUIButton> hideGUIButtons;
    tesk::vector<GameEvent_ShowSGxObj> showSGxObjs;
    tesk::vector<GameEvent_Destroy> destroys;
    GameEvent_LocationExit exit;
    bool hasExit = false;
};

using GameEventsPtr = boost::intrusive_ptr<GameEvents>;

// The bundle of a level's dialog point: run when the dialog text of that id has finished.
struct DialogPointBundle {
    GameEvents events;
    nstd::string text_id;
};
