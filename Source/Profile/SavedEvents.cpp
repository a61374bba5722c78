// The saved form of the waiting game events and of an object's small records.
#include "Profile/SavedEvents.h"

#include "Events/AnimaAction.h"
#include "tesk/core/VfsSerialize.h"

namespace SavedEvents {

namespace {

const nstd::string kEmpty;

bool Attr(VFS::IOArchive& ar, const char* name, nstd::string& value) { return VFS::SerializeAttr(ar, name, value, kEmpty); }

// Two floats in one attribute, default only when both equal it.
struct FloatXY {
    float x;
    float y;
};

void PairAttr(VFS::IOArchive& ar, const char* name, gamelib::FloatPair& pair)
{
    FloatXY value{pair.first, pair.second};
    VFS::SerializeAttr(ar, name, value, FloatXY{0.0f, 0.0f});
    pair = {value.x, value.y};
}

} // namespace

// The attribute form shared with the animation commands of state sets.
bool Serialize(VFS::IOArchive& ar, AnimaAction& record)
{
    SerializeAnimaActionAttributes(ar, record);
    return true;
}

bool Serialize(VFS::IOArchive& ar, SoundAction& record)
{
    VFS::SerializeAttr(ar, "state", record.mState, 0);
    Attr(ar, "path", record.mPath);
    VFS::SerializeAttr(ar, "looped", record.mLooped, true);
    VFS::SerializeAttr(ar, "use_pan", record.mUsePan, false);
    VFS::SerializeAttr(ar, "use_cursor_pan", record.mUseCursorPan, false);
    VFS::SerializeAttr(ar, "pan_coeff", record.mPanCoeff, 0.0f);
    PairAttr(ar, "pan", record.mPanRange);
    VFS::SerializeAttr(ar, "pitch_rand", record.mPitchRand, false);
    PairAttr(ar, "pitch", record.mPitchPair);
    PairAttr(ar, "volume", record.mVolumeRange);
    VFS::SerializeAttr(ar, "fade_in", record.mFadeIn, 0.0f);
    VFS::SerializeAttr(ar, "fade_out", record.mFadeOut, 0.0f);
    VFS::SerializeAttr(ar, "time_delay", record.mDelay, 0.0f);
    return true;
}

// The time and rate of a handle without a state are not kept: they read back as 0 and 1.
bool Serialize(VFS::IOArchive& ar, GameAnimaRecord& record)
{
    Attr(ar, "id", record.id);
    VFS::SerializeAttr(ar, "state", record.state, 0);
    if (record.state != 0) {
        VFS::SerializeAttr(ar, "time", record.time, 0.0f);
        VFS::SerializeAttr(ar, "play_rate", record.play_rate, 1.0f);
    }
    return true;
}

bool Serialize(VFS::IOArchive& ar, LinkRecord& record)
{
    Attr(ar, "name", record.name);
    VFS::SerializeAttr(ar, "right", record.right, false);
    return true;
}

bool Serialize(VFS::IOArchive& ar, NeighbourRecord& record)
{
    Attr(ar, "id", record.id);
    VFS::SerializeAttr(ar, "point", record.point, Fendle::TPoint<int>(0, 0));
    VFS::SerializeAttr(ar, "connected", record.connected, false);
    return true;
}

bool Serialize(VFS::IOArchive& ar, GameEvent_VisualMode& record)
{
    Attr(ar, "name", record.name);
    VFS::SerializeAttr(ar, "command", record.command, 0);
    VFS::SerializeAttr(ar, "int_param", record.parameter, 0);
    Attr(ar, "str_param", record.text);
    return true;
}

// The zoom pivot is not kept: a jump read back has its pivot at 0, 0. The effect kind
// travels as a number, 1 for a screen-with-add effect.
bool Serialize(VFS::IOArchive& ar, GameEvent_JumpLevel& record)
{
    Attr(ar, "level_name", record.level_name);
    VFS::SerializeAttr(ar, "side", record.side, 0);
    VFS::SerializeAttr(ar, "open", record.popup, false);
    VFS::SerializeAttr(ar, "play_jump_sound", record.play_jump_sound, true);
    VFS::SerializeAttr(ar, "delay", record.delay, 0.0f);
    int effectType = record.screen_with_add ? 1 : 0;
    VFS::SerializeAttr(ar, "jump_effect_type", effectType, 0);
    record.screen_with_add = effectType != 0;
    VFS::SerializeAttr(ar, "jump_effect_subtype", record.effect_modify_type, 0);
    VFS::SerializeAttr(ar, "jump_effect_time", record.effect_time, -1.0f);
    VFS::SerializeAttr(ar, "jump_effect_pos_x", record.effect_pos.x, 0);
    VFS::SerializeAttr(ar, "jump_effect_pos_y", record.effect_pos.y, 0);
    return true;
}

bool Serialize(VFS::IOArchive& ar, GameEvent_BeltPack& record)
{
    Attr(ar, "id", record.id);
    VFS::SerializeAttr(ar, "action", record.do_, 0);
    VFS::SerializeAttr(ar, "delay", record.delay, 0.0f);
    Attr(ar, "string_value", record.anima_name);
    VFS::SerializeAttr(ar, "float_value", record.play_rate, 0.0f);
    return true;
}

} // namespace SavedEvents
