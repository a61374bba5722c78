// Reading a game object's element: its attributes and its child elements.
#include "GameObjects/GameObject.h"

#include "Events/ChildElements.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

#include <cmath>

namespace {

// A negative period becomes 0 with a developer report.
void ReadPeriod(VFS::IOArchive& ar, const char* attribute, float& value, const char* what, const nstd::string& name)
{
    // Starts from the present value and is written back only at the end, so a missing attribute or
    // a NaN leaves the default as it was. NaN has to be caught explicitly because it would pass
    // the test for a negative value.
    float read = value;
    if (!VFS::TryReadFloatAttr(ar, attribute, read) || std::isnan(read))
        return;
    if (read < 0.0f) {
        const nstd::string text = nstd::string(what) + " can't be < 0 " + name;
        if (tesk::gDeveloperMode)
            TESK_MSGBOX(text.c_str());
        else
            TESK_LOG << text.c_str() << '\n';
        read = 0.0f;
    }
    value = read;
}

int32_t CursorByName(const nstd::string& name)
{
    const GameHost* app = GetGameHost();
    // Without a host the answer is -1, the same value the code below takes as "no cursor".
    return app != nullptr ? app->FindCursor(name.c_str()) : -1;
}

} // namespace

// A default of the object's kind or of its reactions: not a cursor of the object's own, so
// a difficulty change may choose again for an apply object.
void GameObject::SetCursorByName(const char* name)
{
    mVisibility.cursor = CursorByName(name);
}

// Reads the attributes over whatever defaults the object already has. The name comes first because
// the highlight depends on it and the period reports quote it.
void GameObject::LoadAttributes(VFS::IOArchive& ar, const StringTable* strings)
{
    VFS::ReadNameAttr(ar, "name", tesk::kText, mSettings.name);
    if (mSettings.name.StartsWith("Dialog") || mSettings.name.StartsWith("dialog"))
        mHighlight = Ovek::Color(kDialogHighlight);
    VFS::TryReadBoolAttr(ar, "global_update", mSettings.global_update);
    VFS::TryReadBoolAttr(ar, "goto_the_same_state", mSettings.goto_the_same_state);
    VFS::TryReadBoolAttr(ar, "disable_apply_blinking", mVisibility.disable_apply_blinking);
    VFS::TryReadBoolAttr(ar, "hide_on_photo", mHideOnPhoto);
    if (mHideOnPhoto)
        Ovek::Generator<GameEvent_OnPhoto>::Instance().Subscribe(this, 0);
    VFS::ReadFloatAttr(ar, "glow_delay", mSettings.glow_delay, 0.0f);
    VFS::ReadFloatAttr(ar, "glow_period", mSettings.glow_period, -1.0f);
    VFS::TryReadBoolAttr(ar, "first_state_execute", mSettings.first_state_execute);
    // The flags may already hold what the factory set for the kind, such as enable = false for
    // AnimaObj, so this must follow creation.
    ReadStateFlags(ar, mSettings.defaultStateFlags);
    nstd::string tooltip;
    VFS::ReadNameAttr(ar, "tooltip", tesk::names::kStringId, tooltip);
    // The attribute holds a key, not text; without a string table the tooltip stays unchanged.
    if (strings != nullptr)
        mVisibility.tooltip = strings->GetString(tooltip);
    VFS::TryReadBoolAttr(ar, "tooltip_advanced", mVisibility.tooltip_advanced);
    ReadPeriod(ar, "fade_in", mVisibility.fade_in, "FadeInPeriod", mSettings.name);
    ReadPeriod(ar, "fade_out", mVisibility.fade_out, "FadeOutPeriod", mSettings.name);
    ReadPeriod(ar, "mouse_enter", mVisibility.mouse_enter, "MouseEnterPeriod", mSettings.name);
    VFS::TryReadBoolAttr(ar, "incoming_only_in_level", mIncomingOnlyInLevel);
    nstd::string cursor;
    if (VFS::ReadNameAttr(ar, "cursor_id", tesk::names::kCursor, cursor) && !cursor.empty())
        mVisibility.cursor = CursorByName(cursor);
    // Follows the resulting cursor rather than the attribute: a lookup that gives -1 does not
    // count as given, while a cursor set before this call does.
    if (mVisibility.cursor != -1)
        mVisibility.cursor_given = true;
    cursor.clear();
    if (VFS::ReadNameAttr(ar, "dragging_cursor_id", tesk::names::kCursor, cursor) && !cursor.empty())
        mVisibility.dragging_cursor = CursorByName(cursor);
}

void GameObject::SetFullName(const nstd::string& fullName)
{
    mSettings.name = fullName;
}

// Returns true when the element was understood and false when the caller has to deal with it.
// Collision and animation containers are handled here; the rest goes to the settings as a reaction
// block.
bool GameObject::LoadChild(VFS::IOArchive& ar, const GameObjectLoadContext& context)
{
    if (ar.isTag("Collision")) {
        // From here on the collision shape takes precedence over the visual for hits, depth and
        // rectangle. A second Collision element replaces the first.
        mCollision = new ObjCollision();
        mCollision->Load(ar, mSettings.name);
        return true;
    }
    if (ar.isTag("Anima.Containers")) {
        ForEachChildElement(ar, [&](VFS::IOArchive& child) {
            if (child.isTag("Anima.Container"))
                mAnimaDescs.emplace_back().Load(child);
        });
        return true;
    }
    const ActionContext actions{mSettings.name, context.levelPrefix, context.levelFolder};
    // Sizes before the block is read, so that only references added by this element are translated
    // below. With two applied objects before and three after, only index 2 is looked up;
    // translating the first two again would use their finished text as a key.
    const size_t refsBefore[] = {mSettings.appliedObjects.size(), mSettings.capturedObjects.size(),
                                 mSettings.wrongObjects.size(), mSettings.hoverObjects.size()};
    switch (mSettings.LoadBlockElement(ar, actions, mKind == kSpyObj)) {
    case GameObjects_Settings::Element::kOther:
        return false;
    case GameObjects_Settings::Element::kNoBlock:
        // A "MouseUp" without reactions is still understood; the other plain blocks are not.
        return ar.isTag("MouseUp");
    case GameObjects_Settings::Element::kRead:
        break;
    }
    if (ar.isTag("MouseUp"))
        ChooseMouseUpCursor(context);
    // Tooltips of the object references are string-table keys.
    if (context.strings != nullptr) {
        // Must list the same vectors in the same order as refsBefore, since index i pairs the two.
        tesk::vector<ObjectRef>* lists[] = {&mSettings.appliedObjects, &mSettings.capturedObjects,
                                            &mSettings.wrongObjects, &mSettings.hoverObjects};
        for (size_t i = 0; i < 4; ++i) {
            for (size_t r = refsBefore[i]; r < lists[i]->size(); ++r)
                (*lists[i])[r].tooltip = context.strings->GetString((*lists[i])[r].tooltip);
        }
    }
    return true;
}

// Derives a cursor from what a click leads to. A jump takes precedence over a container, even when
// the jump yields no cursor.
void GameObject::ChooseMouseUpCursor(const GameObjectLoadContext& context)
{
    // A cursor from the attributes, from the kind or from an earlier MouseUp block is kept.
    if (mVisibility.cursor != -1)
        return;
    const ReactionBlock* block = mSettings.FindBlock("MouseUp");
    if (block == nullptr)
        return;
    if (!block->events.jumps.empty()) {
        // Only the first jump decides. Kind 1 gives the puzzle cursor, any other kind from 0 up
        // the jump cursor, and a negative kind, also used when there is no levelKind callback,
        // leaves the cursor at -1.
        const int kind = context.levelKind ? context.levelKind(block->events.jumps.front().level_name) : -1;
        if (kind >= 0)
            SetCursorByName(kind == 1 ? "CURSOR_PUZZLE" : "CURSOR_JUMP");
    } else if (!block->events.containers.empty() && mKind != kApplyObj) {
        SetCursorByName("CURSOR_CONTAINER");
    }
}
