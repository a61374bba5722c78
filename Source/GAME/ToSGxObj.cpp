// Reading the scene and particle items of a level's content.
#include "GAME/ToSGxObj.h"

#include "GAME/ActionRecords.h"
#include "GAME/ContentError.h"
#include "tesk/core/TRect.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

void ReadItemPath(VFS::IOArchive& ar, const char* element, nstd::string& path)
{
    nstd::string written;
    if (!VFS::ReadStringAttr(ar, "path", written))
        return;
    if (!JoinContentPath(nstd::string(), written, path)) {
        ReportContentError(nstd::string(element) + " -> path '" + written + "' leaves the level folder");
        path = nstd::string();
    }
}

} // namespace

bool ToSGxObj::Load(VFS::IOArchive& ar)
{
    VFS::ReadStringAttr(ar, "name", name);
    ReadItemPath(ar, "SGxObject", path);
    VFS::ReadStringAttr(ar, "parent", parent);
    if (ar.enterAttrib("pos"))
        VFS::SerializeFloatTriple(ar.values(), pos.x, pos.y, pos.z);
    return true;
}

bool PSysToSGxObj::Load(VFS::IOArchive& ar)
{
    VFS::ReadStringAttr(ar, "name", name);
    VFS::ReadStringAttr(ar, "parent", parent);
    ReadItemPath(ar, "PSystem", path);
    Fendle::TRect<int> rect;
    VFS::TryReadRectAttr(ar, "rect", rect);
    float z = 0.0f;
    VFS::TryReadFloatAttr(ar, "z", z);
    pos = Vector3(static_cast<float>(rect.mX), static_cast<float>(rect.mY), z);
    size = TVector2<float>(static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight));
    return true;
}
