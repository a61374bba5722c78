// Reading an item description.
#include "InGame/Belt/NewBeltPackItemInfo.h"

#include "tesk/core/VfsSerialize.h"

void NewBeltPackItemInfo::Load(VFS::IOArchive& ar)
{
    VFS::ReadStringAttr(ar, "id", id);
    VFS::ReadStringAttr(ar, "path", path);
    VFS::ReadStringAttr(ar, "child", child);
    VFS::ReadStringAttr(ar, "tooltip", tooltip);
    VFS::ReadStringAttr(ar, "level_path", level_path);
    VFS::ReadStringAttr(ar, "location", location);
    VFS::SerializeAttr(ar, "count", count, 1);
    VFS::SerializeAttr(ar, "die1by1", die1by1, false);
    VFS::SerializeAttr(ar, "sound_born", sound_born, false);
}
