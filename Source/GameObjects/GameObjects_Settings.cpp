// A game object's settings: its blocks by name and the readers of its small records.
#include "GameObjects/GameObjects_Settings.h"

#include "Events/ChildElements.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

// Collects what a game object's element says into flags, states and object references, and files
// the reactions beside them as blocks under text keys. LoadBlockElement is the entry: it matches
// the tag, lets the Read functions fill a record, and passes the children through AddBlockFrom to
// AddBlock. A record and its block are tied only by the key, which carries the state's index or
// the object's qualified name, so a changed key no longer matches a FindBlock call using the old
// one. Absent attributes leave flags alone, so defaults must be in place before reading.
StateFlags GameObjects_Settings::DoneDefaults()
{
    StateFlags flags;
    flags.incoming = false;
    flags.right = true;
    flags.enable = false;
    flags.visible = false;
    return flags;
}

// Assigning a fresh object takes the defaults from the member initialisers in the header, so a new
// field needs only its initialiser there to be reset too.
void GameObjects_Settings::Reset()
{
    *this = GameObjects_Settings();
}

void GameObjects_Settings::AddBlock(const nstd::string& blockName, const ReactionBlock& block)
{
    if (FindBlock(blockName) != nullptr)
        return;
    ReactionBlock& added = blocks.emplace_back(block);
    // The key replaces whatever name the copied block carried, because FindBlock compares this
    // field.
    added.name = blockName;
}

// The pointer goes into the blocks vector, so do not keep it past Reset or a call that adds a
// block.
const ReactionBlock* GameObjects_Settings::FindBlock(const nstd::string& blockName) const
{
    for (const ReactionBlock& block : blocks) {
        if (block.name == blockName)
            return &block;
    }
    return nullptr;
}

bool GameObjects_Settings::AddBlockFrom(VFS::IOArchive& ar, const ActionContext& context,
                                        const nstd::string& blockName)
{
    ReactionBlock block;
    if (!block.LoadChild(ar, context))
        return false;
    // AddBlock may drop the block as a duplicate, and the answer is still true: it tells that the
    // element held something recognised, not that a block was stored.
    AddBlock(blockName, block);
    return true;
}

void GameObjects_Settings::LoadObjectList(VFS::IOArchive& ar, const ActionContext& context,
                                          tesk::vector<ObjectRef>& list, const char* blockPrefix,
                                          bool withDefault)
{
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (child.isTag("Object")) {
            ObjectRef& ref = list.emplace_back();
            ReadObjectRef(child, ref, context.levelPrefix);
            // ReadObjectRef has qualified the name by now, so the key ends in the qualified name
            // and not in the one written in the element.
            AddBlockFrom(child, context, blockPrefix + ref.name);
        } else if (withDefault && child.isTag("Default")) {
            AddBlockFrom(child, context, "WrongObject_Default");
        }
    });
}

GameObjects_Settings::Element GameObjects_Settings::LoadBlockElement(VFS::IOArchive& ar, const ActionContext& context,
                                                                      bool findListObject)
{
    if (ar.isTag("State")) {
        StateInfo state;
        // Copies only the flags part, so the state starts from the object's default flags and the
        // attributes then override single ones.
        static_cast<StateFlags&>(state) = defaultStateFlags;
        ReadStateElement(ar, state);
        // The number is the index this state is about to get, so the key must be built before
        // push_back: the first state gets "State0", the second "State1". A state whose children
        // hold no block is still added, which keeps later numbers in step with the vector.
        AddBlockFrom(ar, context, StrFormat("State%d", static_cast<int>(states.size())));
        states.push_back(state);
        return Element::kRead;
    }
    if (ar.isTag("Done")) {
        ReadStateFlags(ar, doneFlags);
        AddBlockFrom(ar, context, "Done");
        return Element::kRead;
    }
    if (ar.isTag("Links")) {
        ReadLinkSettings(ar, links);
        ForEachChildElement(ar, [&](VFS::IOArchive& child) {
            if (!child.isTag("Link"))
                return;
            // Links are appended, so a second "Links" element adds to the list instead of
            // replacing it.
            LinkedObject& linked = links.objects.emplace_back();
            VFS::ReadNameAttr(child, "obj_name", game_names::kObject, linked.name);
            QualifyName(linked.name, context.levelPrefix);
        });
        return Element::kRead;
    }
    if (ar.isTag("Objects")) {
        LoadObjectList(ar, context, appliedObjects, "AppliedObject_", false);
        return Element::kRead;
    }
    if (ar.isTag("CaptureObjects")) {
        LoadObjectList(ar, context, capturedObjects, "CaptureObject_", false);
        return Element::kRead;
    }
    if (ar.isTag("WrongObjects")) {
        LoadObjectList(ar, context, wrongObjects, "WrongObject_", true);
        return Element::kRead;
    }
    if (ar.isTag("MouseEnter")) {
        // The element's own reactions go under the plain key; those inside its "Object" section
        // get a key of their own with the object's name.
        AddBlockFrom(ar, context, "MouseEnter");
        if (ar.enterSection("Object")) {
            ObjectRef& ref = hoverObjects.emplace_back();
            ReadObjectRef(ar, ref, context.levelPrefix);
            AddBlockFrom(ar, context, "MouseEnterObject_" + ref.name);
        }
        ar.leaveSection();
        ar.resetSection();
        return Element::kRead;
    }
    static const char* const kPlainBlocks[] = {"MouseUp", "Selected", "Deselected", "Decaptured", "MouseLeave"};
    for (const char* plain : kPlainBlocks) {
        // Here the tag itself is the key, and unlike the elements above, one without a recognised
        // child is reported as kNoBlock.
        if (ar.isTag(plain))
            return AddBlockFrom(ar, context, plain) ? Element::kRead : Element::kNoBlock;
    }
    if (findListObject && ar.isTag("SpyList"))
        return AddBlockFrom(ar, context, "InSpyList") ? Element::kRead : Element::kNoBlock;
    return Element::kOther;
}

bool ReadObjectRef(VFS::IOArchive& ar, ObjectRef& ref, const nstd::string& levelPrefix)
{
    VFS::ReadNameAttr(ar, "name", game_names::kObject, ref.name);
    if (ref.name.empty())
        return false;
    // The picture a key object's menu shows for it; other kinds do not use it.
    if (!VFS::ReadNameAttr(ar, "path", tesk::kText, ref.path) || ref.path.empty())
        ref.path = ref.name;
    // Must come after the path fallback above, or a missing path would become the qualified name.
    QualifyName(ref.name, levelPrefix);
    VFS::ReadNameAttr(ar, "tooltip", tesk::names::kStringId, ref.tooltip);
    VFS::TryReadBoolAttr(ar, "alt_img", ref.alt_img);
    return true;
}

void ReadStateFlags(VFS::IOArchive& ar, StateFlags& flags)
{
    VFS::TryReadBoolAttr(ar, "incoming", flags.incoming);
    VFS::TryReadBoolAttr(ar, "right", flags.right);
    VFS::TryReadBoolAttr(ar, "enable", flags.enable);
    VFS::TryReadBoolAttr(ar, "visible", flags.visible);
    // Read into a local so that a false value leaves the bit as it was. With both attributes true,
    // hintBits becomes 1 | 2 = 3.
    bool hint = false;
    if (VFS::TryReadBoolAttr(ar, "enable_to_hint", hint) && hint)
        flags.hintBits |= StateFlags::kEnableToHint;
    hint = false;
    if (VFS::TryReadBoolAttr(ar, "dont_waste_hint", hint) && hint)
        flags.hintBits |= StateFlags::kDontWasteHint;
}

void ReadLinkSettings(VFS::IOArchive& ar, LinkInfo& links)
{
    // Absent flags keep what the LinkInfo constructor chose, with incoming and enable off.
    ReadStateFlags(ar, links);
    VFS::TryReadFloatAttr(ar, "delay", links.delay);
}

bool ReadStateElement(VFS::IOArchive& ar, StateInfo& state)
{
    VFS::ReadNameAttr(ar, "name", tesk::kText, state.name);
    if (state.name.empty())
        return false;
    ReadStateFlags(ar, state);
    return true;
}
