// Reading an item description.
#include "InGame/Belt/NewBeltPackItemInfo.h"

#include "tesk/core/VfsSerialize.h"
#include "Events/GameNames.h"

void NewBeltPackItemInfo::Load(VFS::IOArchive& ar)
{
    VFS::ReadNameAttr(ar, "id", tesk::kText, id);
    VFS::ReadNameAttr(ar, "path", tesk::kText, path);
    VFS::ReadNameAttr(ar, "child", game_names::kBeltItem, child);
    VFS::ReadNameAttr(ar, "tooltip", tesk::names::kStringId, tooltip);
    VFS::ReadNameAttr(ar, "level_path", game_names::kLevel, level_path);
    VFS::ReadNameAttr(ar, "location", game_names::kLocation, location);
    VFS::SerializeAttr(ar, "count", count, 1);
    VFS::SerializeAttr(ar, "die1by1", die1by1, false);
    VFS::SerializeAttr(ar, "sound_born", sound_born, false);
}
