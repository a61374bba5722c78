// Button descriptions read once and used for several buttons.
#include "Gui/GuiNodeButtonDesc.h"

#include "Gui/GuiNodeButton.h"
#include "Gui/LayoutPath.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

// Parses one button element into plain values that GuiNodeButton::InitFromDesc can apply to many
// buttons. The rectangle is converted before the collisions are read, because they are placed from
// its size. A shape without collisions stays empty here, and InitFromDesc fills in the full
// rectangle.
void GuiNodeButtonDesc::Load(VFS::IOArchive& archive)
{
    tesk::CollectNames collect(names);
    VFS::ReadNameAttr(archive, "id", tesk::kText, id);
    ReadLayoutScene(archive, "obj_path", scenePath);
    ReadLayoutScene(archive, "appear_obj_path", appearPath);
    ReadLayoutScene(archive, "hide_obj_path", hidePath);
    VFS::TryReadBoolAttr(archive, "default_disable", defaultDisable);
    Fendle::TRect<int> centred;
    VFS::TryReadRectAttr(archive, "rect", centred);
    rect = CentredRectToTopLeft(centred);
    VFS::TryReadBoolAttr(archive, "hide", hide);
    VFS::ReadNameAttr(archive, "url", tesk::kText, url);
    GuiNodeButton::LoadCollisions(archive, rect.mWidth, rect.mHeight, shape);
    archive.resetSection();
    states.LoadStates(archive);
}
