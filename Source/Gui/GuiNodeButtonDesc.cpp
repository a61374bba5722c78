// Button descriptions read once and used for several buttons.
#include "Gui/GuiNodeButtonDesc.h"

#include "Gui/GuiNodeButton.h"
#include "Gui/LayoutPath.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

void GuiNodeButtonDesc::Load(VFS::IOArchive& archive)
{
    VFS::ReadStringAttr(archive, "id", id);
    nstd::string objPath, appear, hidden;
    VFS::ReadStringAttr(archive, "obj_path", objPath);
    VFS::ReadStringAttr(archive, "appear_obj_path", appear);
    VFS::ReadStringAttr(archive, "hide_obj_path", hidden);
    VFS::TryReadBoolAttr(archive, "default_disable", defaultDisable);
    Fendle::TRect<int> centred;
    VFS::TryReadRectAttr(archive, "rect", centred);
    rect = CentredRectToTopLeft(centred);
    VFS::TryReadBoolAttr(archive, "hide", hide);
    VFS::ReadStringAttr(archive, "url", url);
    GuiNodeButton::LoadCollisions(archive, rect.mWidth, rect.mHeight, shape);
    archive.resetSection();
    states.LoadStates(archive);
    const tesk::vfs::Path folder = archive.Folder();
    LayoutFilePath(folder, objPath, ".xml", scenePath);
    LayoutFilePath(folder, appear, ".xml", appearPath);
    LayoutFilePath(folder, hidden, ".xml", hidePath);
}
