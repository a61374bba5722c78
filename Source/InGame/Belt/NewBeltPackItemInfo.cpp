// Reading an item description.
#include "InGame/Belt/NewBeltPackItemInfo.h"

#include "tesk/core/VfsSerialize.h"
#include "Events/GameNames.h"
#include "InGame/Belt/BeltFolder.h"

void NewBeltPackItemInfo::Load(VFS::IOArchive& ar)
{
    VFS::ReadNameAttr(ar, "id", tesk::kText, id);
    // The item's animation file, below the belt's folder.
    VFS::ReadNameAttr(ar, "path", tesk::names::kFile, path, BeltFolder().c_str());
    VFS::ReadNameAttr(ar, "child", game_names::kBeltItem, child);
    VFS::ReadNameAttr(ar, "level_path", game_names::kLevel, level_path);
    VFS::ReadNameAttr(ar, "location", game_names::kLocation, location);
    // A text of the string table of the item's location (the belt's resolver looks it up there).
    VFS::ReadNameAttr(ar, "tooltip", tesk::names::kStringId, tooltip, location.view());
    VFS::SerializeAttr(ar, "count", count, 1);
    VFS::SerializeAttr(ar, "die1by1", die1by1, false);
    VFS::SerializeAttr(ar, "sound_born", sound_born, false);
}
