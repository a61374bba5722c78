// The action dispatcher: one action element becomes one record of a reaction bundle.
#include "Events/GameEvents.h"

#include "Events/ChildElements.h"
#include "Events/QualifyName.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

using Loader = void (*)(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context);

// Reads a record with its defaults and appends it; the reader's result does not matter,
// a recognised element always yields its record.
template <class R>
R& ReadInto(tesk::vector<R>& list, VFS::IOArchive& ar, const ActionContext& context)
{
    // Each element starts from a new record, so nothing carries over from the element read before
    // it.
    R record;
    ReadActionRecord(ar, record, context);
    // The reference points into the list's own storage. A caller may finish the record through it,
    // but must not hold it across another append to the same list, which may move the elements.
    return list.emplace_back(std::move(record));
}

template <class R, tesk::vector<R> GameEvents::*List>
void LoadPlain(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    ReadInto(events.*List, ar, context);
}

// Name selects the field to qualify, because the records differ: GameEvent_setDone uses obj_name,
// GameEvent_Container uses name.
template <class R, tesk::vector<R> GameEvents::*List, nstd::string R::*Name>
void LoadQualified(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    R& record = ReadInto(events.*List, ar, context);
    // Must follow the read, which fills the name; the change lands in the record already in the
    // list.
    QualifyName(record.*Name, context.levelPrefix);
}

// Shares the jumps list with "Jump", so both kinds keep their file order. The record type is the
// same, so the popup form needs its own reader.
void LoadJumpPopup(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    GameEvent_JumpLevel record;
    ReadJumpPopup(ar, record, context);
    events.jumps.push_back(record);
}

void LoadDiaryState(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    GameEvent_setDiaryState& record = ReadInto(events.diaryStates, ar, context);
    bool storyPage = false;
    // The prefix goes on after the read has filled page_name: "intro" with story_page true becomes
    // "_story.intro". If the flag is false or was not read, the name stays as written.
    if (VFS::TryReadBoolAttr(ar, "story_page", storyPage) && storyPage)
        record.page_name = "_story." + record.page_name;
}

void LoadOrbMode(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    GameEvent_VisualMode& record = ReadInto(events.visualModes, ar, context);
    // The list keeps no element name, so this suffix marks the record as an orb command: "map"
    // becomes "map.Orb".
    record.name += ".Orb";
}

void LoadPuzzleMode(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    GameEvent_SetPuzzleMode& record = ReadInto(events.puzzleModes, ar, context);
    // The prefix is copied as it stands, without QualifyName, because this field names a level and
    // not an object in one.
    if (record.level_name.empty())
        record.level_name = context.levelPrefix;
}

// A later "LocationExit" of the same bundle overrides what it names.
void LoadLocationExit(GameEvents& events, VFS::IOArchive& ar, const ActionContext& context)
{
    ReadActionRecord(ar, events.exit, context);
    // The exit record exists in every bundle, so this flag alone tells whether one was read.
    events.hasExit = true;
}

// A new action kind needs a row here, a list in GameEvents and a term in empty().
struct ActionElement {
    const char* name;
    Loader load;
};

using G = GameEvents;
using GE_LocState = GameEvent_LocationChageState;

// The action elements, tried in this order.
const ActionElement kActionElements[] = {
    {"SetHintState", LoadPlain<GameEvent_HintState, &G::hintStates>},
    {"TaskList", LoadPlain<GameEvent_TaskList, &G::tasks>},
    {"LocationSetState", LoadQualified<GE_LocState, &G::locationStates, &GE_LocState::obj_name>},
    {"SetState", LoadQualified<GameEvent_ChangeState, &G::states, &GameEvent_ChangeState::obj_name>},
    {"SetDone", LoadQualified<GameEvent_setDone, &G::dones, &GameEvent_setDone::obj_name>},
    {"SetContainer", LoadQualified<GameEvent_Container, &G::containers, &GameEvent_Container::name>},
    {"Jump", LoadPlain<GameEvent_JumpLevel, &G::jumps>},
    {"JumpPopup", LoadJumpPopup},
    {"BeltPackItem", LoadPlain<GameEvent_BeltPack, &G::beltPackItems>},
    {"Parallax", LoadPlain<GameEvent_MM, &G::parallaxes>},
    {"SetSelect", LoadQualified<GameEvent_SetSelected, &G::selects, &GameEvent_SetSelected::obj_name>},
    {"SetDeselect", LoadQualified<GameEvent_SetDeselect, &G::deselects, &GameEvent_SetDeselect::obj_name>},
    {"SetDecapture", LoadQualified<GameEvent_Decapture, &G::decaptures, &GameEvent_Decapture::obj_name>},
    {"Dialog", LoadPlain<GameEvent_Dialog, &G::dialogs>},
    {"Dialog_ChoiceList", LoadPlain<GameEvent_DialogChoiceList, &G::dialogChoiceLists>},
    {"SkipPoint", LoadPlain<GameEvent_SkipPoint, &G::skipPoints>},
    {"Destroy", LoadPlain<GameEvent_Destroy, &G::destroys>},
    {"SetDiaryState", LoadDiaryState},
    {"SetPhoto", LoadQualified<GameEvent_setPhoto, &G::photos, &GameEvent_setPhoto::name>},
    {"SetVisualMode", LoadPlain<GameEvent_VisualMode, &G::visualModes>},
    {"SetOrbMode", LoadOrbMode},
    {"SetCursorMode", LoadPlain<GameEvent_CursorMode, &G::cursorModes>},
    {"SetShowHUD", LoadPlain<GameEvent_ShowHUD, &G::showHUDs>},
    {"SetHideGUIButton", LoadPlain<GameEvent_HideGUIButton, &G::hideGUIButtons>},
    {"ShowSGxObj", LoadPlain<GameEvent_ShowSGxObj, &G::showSGxObjs>},
    {"SetPuzzleMode", LoadPuzzleMode},
    {"LocationExit", LoadLocationExit},
};

} // namespace

bool GameEvents::LoadAction(VFS::IOArchive& ar, const ActionContext& context)
{
    for (const ActionElement& element : kActionElements) {
        if (ar.isTag(element.name)) {
            element.load(*this, ar, context);
            // True means only that the name was recognised. Loaders return nothing, so an
            // attribute that could not be read does not show here.
            return true;
        }
    }
    return false;
}

// Appends to what the bundle already holds; nothing is cleared first, so a second call adds to the
// first.
bool GameEvents::LoadActions(VFS::IOArchive& ar, const ActionContext& context)
{
    bool any = false;
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        // The flag is only ever raised: an action followed by an unknown element still gives true.
        if (LoadAction(child, context))
            any = true;
    });
    return any;
}

bool GameEvents::empty() const
{
    // Every list has to appear here, or a bundle holding only that kind would count as empty.
    return locationStates.empty() && states.empty() && dones.empty() && containers.empty() && jumps.empty() &&
           beltPackItems.empty() && dialogs.empty() && dialogChoiceLists.empty() && parallaxes.empty() &&
           tasks.empty() && hintStates.empty() && skipPoints.empty() && puzzleModes.empty() && photos.empty() &&
           diaryStates.empty() && decaptures.empty() && selects.empty() && deselects.empty() &&
           visualModes.empty() && cursorModes.empty() && showHUDs.empty() && hideGUIButtons.empty() &&
           showSGxObjs.empty() && destroys.empty() && !hasExit;
}
