// RecordFields: one table per record of its plain fields, each with its attribute in level
// content and its attribute in the saved game. The action readers read the content
// attributes through it, and the saved game reads and writes the saved ones, in the order
// of the table.
#pragma once

#include "Events/GameEventRecords.h"
#include "Events/GameNames.h"
#include "tesk/core/VfsFwd.h"

template <class R>
struct RecordField {
    // The attribute in level content; null when the record's reader reads the field itself
    // or content has no such attribute.
    const char* content = nullptr;
    // The attribute in the saved game; null when the field is not saved.
    const char* saved = nullptr;
    // The field: exactly one of these is set.
    nstd::string R::*text = nullptr;
    // A text's kind in level content (tesk/core/ContentNames.h): what the name names, or
    // tesk::kText; and the field that holds where it must be found (the object a state is
    // of), when it is not the level itself.
    const tesk::NameKind* kind = nullptr;
    nstd::string R::*scope = nullptr;
    float R::*number = nullptr;
    int32_t R::*integer = nullptr;
    bool R::*flag = nullptr;
    // The saved default of a number, an integer or a flag (true when not 0): written only
    // when the value differs, and read when the attribute is absent. Texts default to "".
    float savedDefault = 0.0f;
};

// A text of level content and the kind of what it names.
template <class R>
constexpr RecordField<R> Field(const char* content, const char* saved, nstd::string R::*member,
                               const tesk::NameKind& kind, nstd::string R::*scope = nullptr)
{
    RecordField<R> field;
    field.content = content;
    field.saved = saved;
    field.text = member;
    field.kind = &kind;
    field.scope = scope;
    return field;
}

// A text of the saved game only.
template <class R>
constexpr RecordField<R> SavedField(const char* saved, nstd::string R::*member)
{
    RecordField<R> field;
    field.saved = saved;
    field.text = member;
    return field;
}

template <class R>
constexpr RecordField<R> Field(const char* content, const char* saved, float R::*member, float savedDefault = 0.0f)
{
    RecordField<R> field;
    field.content = content;
    field.saved = saved;
    field.number = member;
    field.savedDefault = savedDefault;
    return field;
}

template <class R>
constexpr RecordField<R> Field(const char* content, const char* saved, int32_t R::*member)
{
    RecordField<R> field;
    field.content = content;
    field.saved = saved;
    field.integer = member;
    return field;
}

template <class R>
constexpr RecordField<R> Field(const char* content, const char* saved, bool R::*member, bool savedDefault = false)
{
    RecordField<R> field;
    field.content = content;
    field.saved = saved;
    field.flag = member;
    field.savedDefault = savedDefault ? 1.0f : 0.0f;
    return field;
}

// The table of a record: RecordFieldsOf<R>::fields (none for a record without one).
template <class R>
struct RecordFieldsOf {};

#define TESK_RECORD_FIELDS(Record, ...)                                                                                \
    template <>                                                                                                        \
    struct RecordFieldsOf<Record> {                                                                                    \
        static constexpr RecordField<Record> fields[] = {__VA_ARGS__};                                                 \
    }

// clang-format off
TESK_RECORD_FIELDS(GameEvent_LocationChageState,
    Field("location_name", "location", &GameEvent_LocationChageState::location_name, game_names::kLocation),
    Field("obj_name", "obj_name", &GameEvent_LocationChageState::obj_name, game_names::kObject,
          &GameEvent_LocationChageState::location_name),
    Field("state_name", "state_name", &GameEvent_LocationChageState::state_name, game_names::kObjectState,
          &GameEvent_LocationChageState::obj_name),
    Field("offset", "offset", &GameEvent_LocationChageState::offset));
TESK_RECORD_FIELDS(GameEvent_ChangeState,
    Field("obj_name", "obj_name", &GameEvent_ChangeState::obj_name, game_names::kObject),
    Field("state_name", "state_name", &GameEvent_ChangeState::state_name, game_names::kObjectState,
          &GameEvent_ChangeState::obj_name),
    Field("offset", "offset", &GameEvent_ChangeState::offset),
    Field("delay", "delay", &GameEvent_ChangeState::delay));
TESK_RECORD_FIELDS(GameEvent_setDone,
    Field("obj_name", "obj_name", &GameEvent_setDone::obj_name, game_names::kObject),
    Field("delay", "delay", &GameEvent_setDone::delay));
// The name and "open" are read by the reader: "open" is required, and only a readable one
// lets the delays be read. Saved containers open unless they say otherwise.
TESK_RECORD_FIELDS(GameEvent_Container,
    SavedField("container_name", &GameEvent_Container::name),
    Field(nullptr, "open", &GameEvent_Container::open, true),
    Field("delay", "delay", &GameEvent_Container::delay),
    Field("close_permission_delay", "close_permission_delay", &GameEvent_Container::close_permission_delay));
// The path is joined below the dialog folder by the reader.
TESK_RECORD_FIELDS(GameEvent_Dialog,
    SavedField("path", &GameEvent_Dialog::path),
    Field("delay", "delay", &GameEvent_Dialog::delay),
    Field("hide", "hide", &GameEvent_Dialog::hide),
    Field("dont_skip", "dont_skip", &GameEvent_Dialog::dont_skip),
    Field(nullptr, "miss_the_text", &GameEvent_Dialog::miss_the_text),
    Field(nullptr, "common_dialog", &GameEvent_Dialog::common_dialog));
TESK_RECORD_FIELDS(GameEvent_DialogChoiceList,
    Field("id", nullptr, &GameEvent_DialogChoiceList::id, game_names::kChoiceList, &GameEvent_DialogChoiceList::path),
    Field("enable", nullptr, &GameEvent_DialogChoiceList::enable));
TESK_RECORD_FIELDS(GameEvent_MM,
    Field("level_name", nullptr, &GameEvent_MM::level_name, game_names::kLevel));
TESK_RECORD_FIELDS(GameEvent_TaskList,
    Field("id", "task", &GameEvent_TaskList::id, game_names::kTaskEvent),
    Field("delay", "delay", &GameEvent_TaskList::delay));
TESK_RECORD_FIELDS(GameEvent_HintState,
    Field("name", nullptr, &GameEvent_HintState::name, game_names::kHintState));
TESK_RECORD_FIELDS(GameEvent_SkipPoint,
    Field("level_name", "level_name", &GameEvent_SkipPoint::level_name, game_names::kLevel),
    Field("delay", "delay", &GameEvent_SkipPoint::delay));
TESK_RECORD_FIELDS(GameEvent_SetPuzzleMode,
    Field("level_name", nullptr, &GameEvent_SetPuzzleMode::level_name, game_names::kLevel),
    Field("skip_puzzle_button", nullptr, &GameEvent_SetPuzzleMode::skip_puzzle_button));
TESK_RECORD_FIELDS(GameEvent_setPhoto,
    Field("name", nullptr, &GameEvent_setPhoto::name, game_names::kPhoto),
    Field("reset", nullptr, &GameEvent_setPhoto::reset));
TESK_RECORD_FIELDS(GameEvent_setDiaryState,
    Field("page_name", nullptr, &GameEvent_setDiaryState::page_name, game_names::kDiaryPage),
    Field("animation", nullptr, &GameEvent_setDiaryState::animation, tesk::kText),
    Field("animation_time", nullptr, &GameEvent_setDiaryState::animation_time),
    Field("instead", nullptr, &GameEvent_setDiaryState::instead, game_names::kDiaryPage),
    Field("open", nullptr, &GameEvent_setDiaryState::open));
TESK_RECORD_FIELDS(GameEvent_Decapture,
    Field("obj_name", "obj_name", &GameEvent_Decapture::obj_name, game_names::kObject),
    Field("delay", "delay", &GameEvent_Decapture::delay));
TESK_RECORD_FIELDS(GameEvent_SetSelected,
    Field("obj_name", "obj_name", &GameEvent_SetSelected::obj_name, game_names::kObject),
    Field("delay", "delay", &GameEvent_SetSelected::delay));
TESK_RECORD_FIELDS(GameEvent_SetDeselect,
    Field("obj_name", nullptr, &GameEvent_SetDeselect::obj_name, game_names::kObject),
    Field("delay", nullptr, &GameEvent_SetDeselect::delay));
TESK_RECORD_FIELDS(GameEvent_CursorMode,
    Field("name", nullptr, &GameEvent_CursorMode::name, game_names::kCursorMode),
    Field("enable", nullptr, &GameEvent_CursorMode::enable));
TESK_RECORD_FIELDS(GameEvent_ShowHUD,
    Field("show", nullptr, &GameEvent_ShowHUD::show),
    Field("delay", nullptr, &GameEvent_ShowHUD::delay),
    Field("period", nullptr, &GameEvent_ShowHUD::period));
TESK_RECORD_FIELDS(GameEvent_HideGUIButton,
    Field("id", nullptr, &GameEvent_HideGUIButton::id, tesk::names::kWidget),
    Field("hide", nullptr, &GameEvent_HideGUIButton::hide));
TESK_RECORD_FIELDS(GameEvent_Destroy,
    Field("level_name", nullptr, &GameEvent_Destroy::level_name, game_names::kLevel));
TESK_RECORD_FIELDS(GameEvent_LocationExit,
    Field("delay", nullptr, &GameEvent_LocationExit::delay),
    Field("show_text", nullptr, &GameEvent_LocationExit::show_text),
    Field("wait_mouse_click", nullptr, &GameEvent_LocationExit::wait_mouse_click));
// clang-format on

#undef TESK_RECORD_FIELDS

namespace RecordFieldAccess {
// Content: an absent or unreadable attribute leaves the value as it is. A text is read as
// the kind of what it names, found in scope (tesk/core/ContentNames.h).
void ReadContent(VFS::IOArchive& ar, const char* name, nstd::string& value, const tesk::NameKind& kind,
                 const nstd::string& scope);
void ReadContent(VFS::IOArchive& ar, const char* name, float& value);
void ReadContent(VFS::IOArchive& ar, const char* name, int32_t& value);
void ReadContent(VFS::IOArchive& ar, const char* name, bool& value);
// The saved game: written when it differs from the default, read as the default when absent.
void Serialize(VFS::IOArchive& ar, const char* name, nstd::string& value);
void Serialize(VFS::IOArchive& ar, const char* name, float& value, float fallback);
void Serialize(VFS::IOArchive& ar, const char* name, int32_t& value, int32_t fallback);
void Serialize(VFS::IOArchive& ar, const char* name, bool& value, bool fallback);
} // namespace RecordFieldAccess

// Reads the content attributes of the record's table that the element has. A name whose
// scope field is empty is found in defaultScope (the object that owns the element).
template <class R>
void ReadContentFields(VFS::IOArchive& ar, R& record, const nstd::string& defaultScope = nstd::string())
{
    using namespace RecordFieldAccess;
    for (const RecordField<R>& field : RecordFieldsOf<R>::fields) {
        if (field.content == nullptr)
            continue;
        if (field.text) {
            const nstd::string* scope = field.scope ? &(record.*field.scope) : nullptr;
            ReadContent(ar, field.content, record.*field.text, *field.kind,
                        scope == nullptr ? nstd::string() : scope->empty() ? defaultScope : *scope);
        } else if (field.number)
            ReadContent(ar, field.content, record.*field.number);
        else if (field.integer)
            ReadContent(ar, field.content, record.*field.integer);
        else if (field.flag)
            ReadContent(ar, field.content, record.*field.flag);
    }
}

// Reads or writes (as the archive goes) the saved attributes of the record's table.
template <class R>
void SerializeSavedFields(VFS::IOArchive& ar, R& record)
{
    using namespace RecordFieldAccess;
    for (const RecordField<R>& field : RecordFieldsOf<R>::fields) {
        if (field.saved == nullptr)
            continue;
        if (field.text)
            Serialize(ar, field.saved, record.*field.text);
        else if (field.number)
            Serialize(ar, field.saved, record.*field.number, field.savedDefault);
        else if (field.integer)
            Serialize(ar, field.saved, record.*field.integer, static_cast<int32_t>(field.savedDefault));
        else if (field.flag)
            Serialize(ar, field.saved, record.*field.flag, field.savedDefault != 0.0f);
    }
}
