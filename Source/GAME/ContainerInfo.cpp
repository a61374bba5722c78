// Reading a "Container" element.
#include "GAME/ContainerInfo.h"

#include "Events/ChildElements.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// The rectangle a "Container" has when it gives none (or not four numbers).
constexpr Fendle::TRect<int> kDefaultRect{0, 0, 300, 300};

// A bundle of the children's actions, or none when no child was an action.
GameEventsPtr ReadBundle(VFS::IOArchive& ar, const ActionContext& context)
{
    GameEventsPtr bundle(new GameEvents);
    // The GameEvents object is created before it is known whether the element holds any actions.
    // When LoadActions returns false the bundle is dropped, so callers get a null pointer rather
    // than an empty bundle.
    if (!bundle->LoadActions(ar, context))
        return nullptr;
    return bundle;
}

} // namespace

bool ContainerInfo::Load(VFS::IOArchive& ar, const nstd::string& levelName, const nstd::string& levelFolder)
{
    VFS::ReadNameAttr(ar, "name", tesk::kText, name);
    QualifyName(name, levelName);
    // Here mX and mY hold the centre, not the top-left corner; the conversion comes last because
    // the start point is measured from the centre.
    Fendle::TRect<int> centred = kDefaultRect;
    if (!VFS::TryReadRectAttr(ar, "rect", centred))
        centred = kDefaultRect;
    VFS::TryReadBoolAttr(ar, "close", close);
    VFS::TryReadBoolAttr(ar, "opening_on_top", openingOnTop);
    Fendle::TPoint<int> start;
    // With a rect of 400, 300, 200, 100 and a start of 450, 320, this stores 50, 20, and the rect
    // below becomes 300, 250, 200, 100. Without the attribute openStartPos is left untouched.
    if (VFS::TryReadPointAttr(ar, "open_start_pos", start))
        openStartPos = Fendle::TPoint<int>(start.x - centred.mX, start.y - centred.mY);
    rect = Fendle::TRect<int>(centred.mX - centred.mWidth / 2, centred.mY - centred.mHeight / 2, centred.mWidth,
                              centred.mHeight);

    const ActionContext context{levelName, levelName, levelFolder};
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        // Objects add up in file order with duplicates kept, while a repeated "Open", "Close",
        // "MouseEnter" or "MouseLeave" replaces the earlier bundle, even with null.
        if (child.isTag("Object")) {
            nstd::string object;
            VFS::ReadNameAttr(child, "name", game_names::kLevelItem, object);
            QualifyName(object, levelName);
            objectNames.push_back(object);
        } else if (child.isTag("Open")) {
            onOpen = ReadBundle(child, context);
        } else if (child.isTag("Close")) {
            onClose = ReadBundle(child, context);
        } else if (child.isTag("MouseEnter")) {
            onMouseEnter = ReadBundle(child, context);
        } else if (child.isTag("MouseLeave")) {
            onMouseLeave = ReadBundle(child, context);
        }
    });
    return true;
}
