// The game event records: the payloads of the play's event traffic, most of them built
// from the action elements of level content and raised by the action executor.
#pragma once

#include "tesk/core/TPoint.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <cstdint>

// Every record is a plain value: copied into the event, copied again by a subscriber that
// keeps it. Object names travel qualified ("level.object"). A delay is applied by the
// handler, never by the raiser: seconds, acted on at once when 0 or less.

// ---- Records raised from reaction bundles, in the order the executor raises their lists ----

// "LocationSetState": sets an object's state in another location's saved game.
struct GameEvent_LocationChageState {
    nstd::string location_name;
    nstd::string obj_name;  // qualified
    nstd::string state_name;
    int32_t offset = 0;  // relative step, used when state_name is empty
};

// "SetState": switches an object's state by name, or by a relative step when the name is empty.
struct GameEvent_ChangeState {
    nstd::string obj_name;  // the owning object when the element names none; qualified
    nstd::string state_name;
    int32_t offset = 0;
    float delay = 0.0f;
};

// "SetDone": finishes an object.
struct GameEvent_setDone {
    nstd::string obj_name;  // the owning object when the element names none; qualified
    float delay = 0.0f;
};

// "Dialog": plays (or, with hide, closes) a dialog file.
struct GameEvent_Dialog {
    float delay = 0.0f;
    nstd::string path;  // level folder + "Dialogs\" + the attribute
    bool hide = false;
    bool dont_skip = false;
    int32_t miss_the_text = 0;  // leading texts already passed
    bool common_dialog = false;  // texts from "STR_COMMON", no text-finish events
};

// "Dialog_ChoiceList": offers or withdraws one answer line of a dialog's choice list.
struct GameEvent_DialogChoiceList {
    nstd::string id;
    nstd::string path;  // stored like GameEvent_Dialog::path
    bool enable = true;
};

// "BeltPackItem": an inventory belt operation.
struct GameEvent_BeltPack {
    enum : int32_t { kKeepShown = 0, kBorn = 1, kBornNoPerformance = 2, kDie = 3, kAnimation = 4 };

    int32_t do_ = kBorn;
    nstd::string id;
    nstd::string anima_name;  // kAnimation only
    float play_rate = 0.0f;   // kAnimation only
    float delay = 0.0f;
};

// "Jump" and "JumpPopup": goes to another level, or opens or closes a popup level.
struct GameEvent_JumpLevel {
    GameEvent_JumpLevel() = default;
    // The form code uses for a jump it raises itself: sound on, side 0, no pivot.
    GameEvent_JumpLevel(const nstd::string& level, bool popupFlag, bool screenWithAdd, float effectTime,
                        float delaySeconds)
        : level_name(level), popup(popupFlag), delay(delaySeconds), screen_with_add(screenWithAdd),
          effect_time(effectTime)
    {
    }

    nstd::string level_name;  // never qualified
    int32_t side = 0;         // direction code for the level transition
    bool popup = false;       // "JumpPopup": true for "open"
    bool play_jump_sound = true;
    float delay = 0.0f;
    float effect_arg1 = 0.0f;  // x of the zoom pivot; a game object's "MouseUp" jump puts its position here
    float effect_arg2 = 0.0f;  // y of the zoom pivot
    bool screen_with_add = false;
    float effect_time = -1.0f;  // below 0: the setting "TransitionLevelTime"
    Fendle::TPoint<int32_t> effect_pos;
    int32_t effect_modify_type = 0;  // 1 "ModifyB", 2 "ModifyC"
};

// "SetContainer": opens or closes a container close-up.
struct GameEvent_Container {
    nstd::string name;  // qualified container name
    bool open = false;
    float delay = 0.0f;
    float close_permission_delay = 0.0f;  // 0 to 10 seconds
};

// "Parallax": a parallax screen over a picture of the current screen.
struct GameEvent_MM {
    nstd::string path;
    nstd::string level_name;
};

// "TaskList": changes one task of the task list.
struct GameEvent_TaskList {
    float delay = 0.0f;
    nstd::string id;
};

// "SetHintState": selects a hint state of the location.
struct GameEvent_HintState {
    nstd::string name;
};

// "SkipPoint": the named level passes its skip point.
struct GameEvent_SkipPoint {
    nstd::string level_name;  // never qualified
    float delay = 0.0f;
};

// "SetPuzzleMode": puts a level into puzzle mode.
struct GameEvent_SetPuzzleMode {
    nstd::string level_name;  // the owning level when the element names none
    bool skip_puzzle_button = false;
};

// "SetPhoto": the photo task of a level; the photo widget raises it with done set.
struct GameEvent_setPhoto {
    bool done = false;
    bool reset = false;
    nstd::string name;  // qualified
};

// "SetDiaryState": adds or changes a diary page.
struct GameEvent_setDiaryState {
    nstd::string page_name;  // "_story." + the name for a story page
    nstd::string animation;
    float animation_time = 0.0f;
    nstd::string instead;
    bool open = false;
};

// "SetDecapture": a capture object lets go of what it holds.
struct GameEvent_Decapture {
    nstd::string obj_name;  // qualified
    float delay = 0.0f;
};

// "SetSelect": puts an object (or "BeltPack.<id>", a belt item) into the player's hand.
struct GameEvent_SetSelected {
    nstd::string obj_name;  // qualified
    float delay = 0.0f;
};

// "SetDeselect": empties the player's hand; its handler acts at once whatever the delay.
struct GameEvent_SetDeselect {
    float delay = 0.0f;
    nstd::string obj_name;  // qualified; empty drops whatever is held
};

// "SetVisualMode" and "SetOrbMode": a command for a visual mode.
struct GameEvent_VisualMode {
    enum : int32_t { kShowFlags = 1, kAnimation = 2, kGroup = 3, kChangeImage = 4 };
    // Bits of parameter for kShowFlags.
    enum : int32_t { kBitLens = 1, kBitShow = 2, kBitFrontImage = 4, kBitFlashOn = 8, kBitFlashOff = 16 };
    // kChangeImage without "front_z": keep the current depth.
    static constexpr int32_t kKeepDepth = -100000;

    nstd::string name;  // "SetOrbMode" appends ".Orb"
    int32_t command = 0;
    int32_t parameter = 0;  // show bits, play rate x 1000, group shown flag or depth x 1000
    nstd::string text;      // animation, group or front image name
};

// "SetCursorMode": switches a level's cursor motion mode.
struct GameEvent_CursorMode {
    nstd::string name;
    bool enable = false;
};

// "SetShowHUD": shows or hides the heads-up display; its handler acts at once.
struct GameEvent_ShowHUD {
    bool show = false;
    float delay = 0.0f;
    float period = 1.0f;  // seconds the movement lasts
};

// "SetHideGUIButton": hides or shows one HUD button.
struct GameEvent_HideGUIButton {
    nstd::string id;
    bool hide = false;
};

// "ShowSGxObj": a scene (location-relative, without ".xml") shown over the HUD.
struct GameEvent_ShowSGxObj {
    nstd::string path;
};

// "Destroy": a level, or "level.object", is set destroyed.
struct GameEvent_Destroy {
    nstd::string level_name;
};

// "LocationExit": the location is complete; at most one per bundle, raised last.
struct GameEvent_LocationExit {
    float delay = 0.0f;
    bool wait_mouse_click = true;
    bool show_text = false;  // true leaves out the stage text
};

// A reaction block's "PlayAwardMusic", raised after the block's bundle.
struct GameEvent_PlayAwardMusic {
    nstd::string path;  // "music/" + the attribute
};

// ---- Records raised by code ----

// A mouse click about to be acted on; a subscriber clears proceed to consume it.
struct GameEvent_MouseClick {
    bool proceed = true;
    bool down = false;  // press (true) or release
    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;  // 0 left, 1 right, 2 middle
    int32_t clicks = 0;
};

// The outcome of a release in a level or close-up.
struct GameEvent_OnMouseUp {
    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;
    bool handled = false;  // the release acted on a game object
};

// A state message for one HUD button ("photo", "diary", "flash_light", "hint").
struct GameEvent_Button {
    nstd::string id;
    nstd::string state;
};

// The game was paused or resumed from the HUD menu.
struct GameEvent_OnPause {
    int32_t source = 0;  // 0 the HUD menu
    bool paused = false;
};

// The photo mode starts or ends.
struct GameEvent_OnPhoto {
    bool on = false;
};

// The objects a successful hint pointed at.
struct GameEvent_Success_Hint {
    tesk::vector<nstd::string> names;
};

// The player accepted or declined the tutorial.
struct GameEvent_SwitchTutorial {
    bool on = false;
};

// A dialog text, an answer or a dialog voice ("Dialog_Sound_Stopped") finished.
struct GameEvent_OnDlgTxtFinish {
    nstd::string id;
};

// The difficulty changed: 0 casual, 1 advanced.
struct GameEvent_ChangeDifficulty {
    int32_t difficulty = 0;
};

// A game object reports its right flag to the objects linked to it (on its own generator).
struct GameEvent_setRight {
    nstd::string name;
    int32_t right = 0;
};

// A game object changed state or finished; obj_name holds its level's name.
struct GameEvent_stateHaseBeenChanged {
    nstd::string obj_name;
};

// An apply object was picked up or put down.
struct GameEvent_isSelected {
    nstd::string name;
    bool selected = false;
};

// A find-list object is done; its full name.
struct GameEvent_CISpyObj_isDone {
    nstd::string name;
};

// An item was applied to an object that has no reaction for it and no default one.
struct GE_DefApplyWrongClick {};
