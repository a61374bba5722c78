// A game object's settings: its blocks by name and the readers of its small records.
#include "GameObjects/GameObjects_Settings.h"

#include "GameObjects/QualifyName.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

StateFlags GameObjects_Settings::DoneDefaults()
{
    StateFlags flags;
    flags.incoming = false;
    flags.right = true;
    flags.enable = false;
    flags.visible = false;
    return flags;
}

void GameObjects_Settings::Reset()
{
    *this = GameObjects_Settings();
}

void GameObjects_Settings::AddBlock(const nstd::string& blockName, const ReactionBlock& block)
{
    if (FindBlock(blockName) != nullptr)
        return;
    ReactionBlock& added = blocks.emplace_back(block);
    added.name = blockName;
}

const ReactionBlock* GameObjects_Settings::FindBlock(const nstd::string& blockName) const
{
    for (const ReactionBlock& block : blocks) {
        if (block.name == blockName)
            return &block;
    }
    return nullptr;
}

bool ReadObjectRef(VFS::IOArchive& ar, ObjectRef& ref, const nstd::string& levelPrefix)
{
    VFS::ReadStringAttr(ar, "name", ref.name);
    if (ref.name.empty())
        return false;
    if (!VFS::ReadStringAttr(ar, "path", ref.path) || ref.path.empty())
        ref.path = ref.name;
    QualifyName(ref.name, levelPrefix);
    VFS::ReadStringAttr(ar, "tooltip", ref.tooltip);
    VFS::TryReadBoolAttr(ar, "alt_img", ref.alt_img);
    return true;
}

void ReadStateFlags(VFS::IOArchive& ar, StateFlags& flags)
{
    VFS::TryReadBoolAttr(ar, "incoming", flags.incoming);
    VFS::TryReadBoolAttr(ar, "right", flags.right);
    VFS::TryReadBoolAttr(ar, "enable", flags.enable);
    VFS::TryReadBoolAttr(ar, "visible", flags.visible);
    bool hint = false;
    if (VFS::TryReadBoolAttr(ar, "enable_to_hint", hint) && hint)
        flags.hintBits |= StateFlags::kEnableToHint;
    hint = false;
    if (VFS::TryReadBoolAttr(ar, "dont_waste_hint", hint) && hint)
        flags.hintBits |= StateFlags::kDontWasteHint;
}

void ReadLinkSettings(VFS::IOArchive& ar, LinkInfo& links)
{
    ReadStateFlags(ar, links);
    VFS::TryReadFloatAttr(ar, "delay", links.delay);
}

bool ReadStateElement(VFS::IOArchive& ar, StateInfo& state)
{
    VFS::ReadStringAttr(ar, "name", state.name);
    if (state.name.empty())
        return false;
    ReadStateFlags(ar, state);
    return true;
}
