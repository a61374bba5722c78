// Reading the action elements of level content into their records.
#include "Events/DialogTexts.h"
#include "Events/ActionRecords.h"

#include "Events/ContentError.h"
#include "Events/GameNames.h"
#include "Events/AnimaAction.h"
#include "Events/RecordFields.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsSerialize.h"

#include <cmath>
#include <limits>

namespace {

using game_names::kBeltItem;
using game_names::kLevel;
using tesk::kText;

// The words the actions' readers compare their values with.
constexpr tesk::Words kScreenWithAdd{"jump effect", "screen_with_add"};
constexpr tesk::Words kModifyTypes{"jump effect modify type", "ModifyB, ModifyC"};
constexpr tesk::Words kFlashlightStates{"flashlight state", "turn_on, turn_off"};
constexpr tesk::Words kPopupDo{"popup action", "open, close"};
constexpr tesk::Words kBeltDo{"belt action", "born, die, born_no_performance, animation"};
// GameEvent_VisualMode's reader takes an absent command, or one outside this list, for the show
// flags, so a word added here needs its own branch there.
constexpr tesk::Words kVisualCommands{"visual mode command", "animation, group_show, group_hide, change_image"};

bool ReadWord(VFS::IOArchive& ar, const char* name, const tesk::Words& words, nstd::string& value)
{
    return VFS::ReadWordAttr(ar, name, words, value);
}

// A text and the kind of what it names (tesk::kText: a word of the element's own).
bool ReadString(VFS::IOArchive& ar, const char* name, const tesk::NameKind& kind, nstd::string& value,
                std::string_view scope = {})
{
    return VFS::ReadNameAttr(ar, name, kind, value, scope);
}

// The answer tells whether a value was read. An absent attribute leaves value as it was, so
// callers set the default beforehand and look at the answer only where absence matters, as with
// front_z or show_linza.
bool ReadFloat(VFS::IOArchive& ar, const char* name, float& value)
{
    return VFS::TryReadFloatAttr(ar, name, value);
}

bool ReadInt(VFS::IOArchive& ar, const char* name, int32_t& value)
{
    return VFS::TryReadIntAttr(ar, name, value);
}

bool ReadBool(VFS::IOArchive& ar, const char* name, bool& value)
{
    return VFS::TryReadBoolAttr(ar, name, value);
}

// value x 1000 truncated toward zero; content values beyond the int range (or not a
// number) saturate instead of overflowing the conversion.
int32_t Thousandths(float value)
{
    // A double holds both int32_t limits exactly, so the comparisons below are exact. 1.5 gives
    // 1500 and -1.2345 gives -1234; 0.29, slightly smaller once stored as a float, gives 289 and
    // not 290.
    const double scaled = std::trunc(static_cast<double>(value) * 1000.0);
    // Not a number compares false with both limits, so it must be caught before them or it would
    // reach the cast.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// A dialog file below the dialog folder's "Dialogs\"; a path that would leave it is a
// content error and names no file.
nstd::string DialogPath(const nstd::string& relative, const ActionContext& context)
{
    // The parts are joined as plain text, so dialogFolder must end in a separator: "Town\" and
    // "intro/first.xml" give "Town\Dialogs\intro\first.xml".
    const nstd::string folder = context.dialogFolder + "Dialogs\\";
    nstd::string joined;
    if (JoinContentPath(folder, relative, joined))
        return joined;
    ReportContentError(context.defaultObjectName + ": Dialog -> path '" + WrittenPath(relative) + "' leaves the dialog folder");
    return folder;
}

// The "Jump" attributes that "JumpPopup" shares.
void ReadJumpAttributes(VFS::IOArchive& ar, GameEvent_JumpLevel& record)
{
    ReadString(ar, "level_name", kLevel, record.level_name);
    ReadFloat(ar, "delay", record.delay);
    ReadInt(ar, "side", record.side);
    ReadFloat(ar, "effect_time", record.effect_time);
    nstd::string text;
    if (ReadWord(ar, "screen_with_add", kScreenWithAdd, text))
        record.screen_with_add = text == kScreenWithAdd("screen_with_add");
    VFS::TryReadPointAttr(ar, "effect_pos", record.effect_pos);
    // text serves two attributes, so it is emptied to keep the first word out of the second read.
    text = nstd::string();
    if (ReadWord(ar, "effect_modify_type", kModifyTypes, text))
        record.effect_modify_type = text == kModifyTypes("ModifyB") ? 1 : text == kModifyTypes("ModifyC") ? 2 : 0;
    ReadBool(ar, "play_jump_sound", record.play_jump_sound);
}

// Command 1 of a visual mode: the show bits.
int32_t VisualModeShowBits(VFS::IOArchive& ar)
{
    bool show = false;
    bool frontImage = false;
    bool lens = false;
    ReadBool(ar, "show", show);
    ReadBool(ar, "show_front_image", frontImage);
    // Without a show_linza value the lens follows show, which therefore has to be read first:
    // show="true" alone sets kBitLens and kBitShow, while show_linza="false" beside it leaves just
    // kBitShow.
    if (!ReadBool(ar, "show_linza", lens))
        lens = show;
    int32_t bits = (lens ? GameEvent_VisualMode::kBitLens : 0) | (show ? GameEvent_VisualMode::kBitShow : 0) |
                   (frontImage ? GameEvent_VisualMode::kBitFrontImage : 0);
    nstd::string flashlight;
    ReadWord(ar, "flashlight_state", kFlashlightStates, flashlight);
    // Turning the flashlight off also sets the lens bit, even when show_linza is false. An absent
    // flashlight_state sets neither flashlight bit and so stays distinct from turn_off.
    if (flashlight == kFlashlightStates("turn_on"))
        bits |= GameEvent_VisualMode::kBitFlashOn;
    else if (flashlight == kFlashlightStates("turn_off"))
        bits |= GameEvent_VisualMode::kBitFlashOff | GameEvent_VisualMode::kBitLens;
    return bits;
}

} // namespace

bool JoinContentPath(const nstd::string& folder, const nstd::string& relative, nstd::string& out)
{
    if (relative.empty()) {
        out = folder;
        return true;
    }
    // Joined to an empty root, so only the relative part is checked; folder is the caller's and is
    // not examined. The result stays in a local until the check passes, which leaves out untouched
    // on false.
    tesk::vfs::Path clean;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(), relative, clean))
        return false;
    out = folder + clean.Text();
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_LocationChageState& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ChangeState& record, const ActionContext& context)
{
    // The fallback to the default name has to wait until the fields are read: only then is it
    // known whether obj_name was given. One written as empty counts as absent.
    ReadContentFields(ar, record, context.defaultObjectName);
    if (record.obj_name.empty())
        record.obj_name = context.defaultObjectName;
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setDone& record, const ActionContext& context)
{
    ReadContentFields(ar, record);
    if (record.obj_name.empty())
        record.obj_name = context.defaultObjectName;
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Container& record, const ActionContext& context)
{
    ReadString(ar, "name", game_names::kContainer, record.name);
    // Without a value for open the reader stops here: name is already set, the remaining fields
    // keep the record's values and the range check below is not run.
    if (!ReadBool(ar, "open", record.open)) {
        ReportContentError(context.defaultObjectName + ": ChangeContainer -> attribute 'open' is wrong");
        return false;
    }
    ReadContentFields(ar, record);
    // The close permission must lie in 0..10 seconds; a negative one would never expire
    // sensibly, so anything outside becomes 0.
    if (!(record.close_permission_delay >= 0.0f && record.close_permission_delay <= 10.0f)) {
        // The condition is a negated range so that not a number, which fails both comparisons,
        // also lands here. 10 passes and 10.5 becomes 0. The value is corrected in every mode but
        // reported only in developer mode.
        record.close_permission_delay = 0.0f;
        if (tesk::gDeveloperMode)
            ReportContentError("Container '" + record.name + "': close_permission_delay must be 0-10 seconds");
    }
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_JumpLevel& record, const ActionContext&)
{
    ReadJumpAttributes(ar, record);
    return true;
}

bool ReadJumpPopup(VFS::IOArchive& ar, GameEvent_JumpLevel& record, const ActionContext&)
{
    ReadJumpAttributes(ar, record);
    // Without a "do" word, or with one that is neither of the two, popup keeps the record's value.
    nstd::string action;
    if (ReadWord(ar, "do", kPopupDo, action)) {
        if (action == kPopupDo("open"))
            record.popup = true;
        else if (action == kPopupDo("close"))
            record.popup = false;
    }
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_BeltPack& record, const ActionContext&)
{
    // id is read first because it is passed as the scope of anima_name further down.
    ReadString(ar, "id", kBeltItem, record.id);
    ReadFloat(ar, "delay", record.delay);
    nstd::string action;
    // The answer is not needed: an absent or unknown word matches no branch, and do_ keeps the
    // record's value.
    ReadWord(ar, "do", kBeltDo, action);
    if (action == kBeltDo("born")) {
        record.do_ = GameEvent_BeltPack::kBorn;
    } else if (action == kBeltDo("die")) {
        record.do_ = GameEvent_BeltPack::kDie;
    } else if (action == kBeltDo("born_no_performance")) {
        record.do_ = GameEvent_BeltPack::kBornNoPerformance;
    } else if (action == kBeltDo("animation")) {
        record.do_ = GameEvent_BeltPack::kAnimation;
        ReadString(ar, "anima_name", game_names::kObjectAnimation, record.anima_name, std::string_view(record.id.c_str(), record.id.size()));
        ReadFloat(ar, "play_rate", record.play_rate);
    }
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Dialog& record, const ActionContext& context)
{
    // Read first: the scope given with path below depends on common_dialog.
    ReadContentFields(ar, record);
    // The texts of a common dialog are looked up in the common table.
    nstd::string path;
    ReadString(ar, "path", game_names::kDialogFile, path, record.common_dialog ? kCommonDialogScope : std::string_view());
    // The scope goes only with the recorded name: the path of a common dialog is joined below the
    // context's dialog folder too.
    record.path = DialogPath(path, context);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_DialogChoiceList& record, const ActionContext& context)
{
    nstd::string path;
    ReadString(ar, "path", game_names::kDialogFile, path);
    record.path = DialogPath(path, context);
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_MM& record, const ActionContext& context)
{
    // The path is read into a local because JoinContentPath leaves record.path alone on failure:
    // the error is reported, the record keeps the path it had, and the other fields are still
    // read.
    nstd::string path;
    ReadString(ar, "path", tesk::names::kFile, path);
    if (!JoinContentPath(nstd::string(), path, record.path))
        ReportContentError(context.defaultObjectName + ": Parallax -> path '" + WrittenPath(path) + "' leaves the data folder");
    ReadContentFields(ar, record);
    return true;
}

// All of this record's attributes go through ReadContentFields. The unnamed context is there
// because the readers share one signature, so that the record's type alone picks the overload.
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_TaskList& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_HintState& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SkipPoint& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetPuzzleMode& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setPhoto& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setDiaryState& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Decapture& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetSelected& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetDeselect& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_VisualMode& record, const ActionContext&)
{
    ReadString(ar, "name", game_names::kVisualMode, record.name);
    // record.text and record.parameter change meaning with the command: animation name and rate in
    // thousandths, group name and 1 or 0, image and depth in thousandths, or, for the show flags,
    // the bits alone with text untouched. Code using them must look at command first.
    nstd::string command;
    ReadWord(ar, "command", kVisualCommands, command);
    if (command == kVisualCommands("animation")) {
        record.command = GameEvent_VisualMode::kAnimation;
        ReadString(ar, "anima_name", game_names::kObjectAnimation, record.text, std::string_view(record.name.c_str(), record.name.size()));
        // With no play_rate the parameter becomes 1000, from the rate 1; play_rate="0.5" gives
        // 500.
        float rate = 1.0f;
        ReadFloat(ar, "play_rate", rate);
        record.parameter = Thousandths(rate);
    } else if (command == kVisualCommands("group_show") || command == kVisualCommands("group_hide")) {
        record.command = GameEvent_VisualMode::kGroup;
        ReadString(ar, "group_name", kText, record.text);
        record.parameter = command == kVisualCommands("group_show") ? 1 : 0;
    } else if (command == kVisualCommands("change_image")) {
        record.command = GameEvent_VisualMode::kChangeImage;
        ReadString(ar, "img_front", tesk::names::kImage, record.text);
        float depth = 0.0f;
        // A missing front_z is kept apart from front_z="0": the first gives kKeepDepth, the second
        // 0.
        record.parameter = ReadFloat(ar, "front_z", depth) ? Thousandths(depth) : GameEvent_VisualMode::kKeepDepth;
    } else {
        record.command = GameEvent_VisualMode::kShowFlags;
        record.parameter = VisualModeShowBits(ar);
    }
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_CursorMode& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ShowHUD& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_HideGUIButton& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ShowSGxObj& record, const ActionContext& context)
{
    // As with GameEvent_MM, a path that is refused is reported, record.path keeps its value and
    // the reader still answers true.
    nstd::string path;
    ReadString(ar, "path", tesk::names::kScene, path);
    if (!JoinContentPath(nstd::string(), path, record.path))
        ReportContentError(context.defaultObjectName + ": ShowSGxObj -> path '" + WrittenPath(path) + "' leaves the location folder");
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Destroy& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_LocationExit& record, const ActionContext&)
{
    ReadContentFields(ar, record);
    return true;
}

bool ReadActionRecord(VFS::IOArchive& ar, AnimaAction& record, const ActionContext& context)
{
    // The object's own name is the scope, since the id names one of its animations.
    ReadString(ar, "id", game_names::kObjectAnimation, record.id, std::string_view(context.defaultObjectName.c_str(), context.defaultObjectName.size()));
    ReadFloat(ar, "delay", record.delay);
    nstd::string state;
    ReadWord(ar, "state", kAnimationStates, state);
    // A bad state ends the reading with id and delay already set, while state, play_rate, time and
    // both has_ flags keep the record's values; in a fresh record the state is then "stop".
    if (state != kAnimationStates("play") && state != kAnimationStates("stop")) {
        // Another word has been told with the words it may be.
        if (state.empty())
            ReportContentError(context.defaultObjectName +
                           ": Animation -> you have to fill attribute 'state' (play or stop)");
        return false;
    }
    record.state = state;
    // The flags keep an absent attribute apart from one equal to the default: a fresh record holds
    // rate 1 either way, but has_play_rate is true only when play_rate was read.
    record.has_play_rate = ReadFloat(ar, "play_rate", record.play_rate);
    record.has_time = ReadFloat(ar, "time", record.time);
    return true;
}
