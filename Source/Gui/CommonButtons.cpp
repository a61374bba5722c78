// Standard buttons from the shared catalogue.
#include "Gui/CommonButtons.h"

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

#include <cstring>

namespace {

const char kCatalogue[] = "guis/common_buttons/common_buttons.xml";
constexpr uint32_t kReadFlags = 20;

struct AlignName {
    const char* rel;
    int code;
};
// The alignments other than the left top one (the default).
constexpr AlignName kAlignments[] = {
    {kCommonButtonAlignments("RT"), 0x41}, {kCommonButtonAlignments("LB"), 0x14},
    {kCommonButtonAlignments("RB"), 0x44}, {kCommonButtonAlignments("LC"), 0x12},
    {kCommonButtonAlignments("RC"), 0x42}, {kCommonButtonAlignments("CT"), 0x21},
    {kCommonButtonAlignments("CB"), 0x24}, {kCommonButtonAlignments("CC"), 0x22}};
constexpr int kLeftTop = 0x11;

} // namespace

CommonButtonAlign::CommonButtonAlign(const nstd::string& rel) : mCode(kLeftTop)
{
    for (const AlignName& entry : kAlignments)
        if (rel == entry.rel)
            mCode = entry.code;
}

Fendle::TPoint<int> CommonButtonAlign::AnchorPoint(int areaWidth, int areaHeight, int buttonWidth, int buttonHeight) const
{
    if (areaWidth == 0 || areaHeight == 0)
        return {0, 0};
    int x = buttonWidth / 2;
    if (mCode & 0x40)
        x = areaWidth - buttonWidth / 2;
    else if (mCode & 0x20)
        x = areaWidth / 2;
    int y = buttonHeight / 2;
    if (mCode & 0x04)
        y = areaHeight - buttonHeight / 2;
    else if (mCode & 0x02)
        y = areaHeight / 2;
    return {x, y};
}

boost::intrusive_ptr<GuiNodeButton> CreateCommonButton(const nstd::string& id, Gui_ButtonParent* parent,
                                                       const Fendle::TRect<int>& target)
{
    const tesk::vfs::Path path(kCatalogue);
    std::shared_ptr<std::istream> stream = OpenContentTelling(path, kReadFlags, "button catalogue");
    if (!stream)
        return nullptr;
    VFS::LoaderXml archive(*stream, path);
    boost::intrusive_ptr<GuiNodeButton> button;
    // A button whose id is none of the ids asked for is told as such: the button it was meant
    // to be is not told missing again.
    bool strayId = false;
    if (archive.enterSection("Buttons")) {
        // One button is read here: each of the others when a screen asks for it.
        archive.PassOverChildren("Button");
        for (;;) {
            const bool entered = archive.enterSection("Button");
            nstd::string buttonId;
            if (entered && VFS::ReadWordAttr(archive, "id", kCommonButtonIds, buttonId))
                strayId = strayId || !kCommonButtonIds.Has(std::string_view(buttonId.c_str(), buttonId.size()));
            // Every button's alignment is checked as it is passed, not only the one asked for.
            nstd::string rel;
            if (entered)
                VFS::ReadWordAttr(archive, "rel", kCommonButtonAlignments, rel);
            if (entered && !(!buttonId.empty() && buttonId == id))
                archive.PassOverChildren(nullptr);
            if (entered && !buttonId.empty() && buttonId == id) {
                button = new GuiNodeButton(parent);
                button->Load(archive);
                const CommonButtonAlign align(rel);
                const Fendle::TPoint<int> anchor =
                    align.AnchorPoint(target.mWidth, target.mHeight, button->mWidth, button->mHeight);
                button->Move(button->mX + target.mX + anchor.x, button->mY + target.mY + anchor.y);
            }
            archive.leaveSection();
            if (!entered || button)
                break;
        }
    }
    archive.leaveSection();
    // A screen that asks for a button the catalogue lacks goes without it; a catalogue that
    // does not parse has been told by its reader.
    if (!button && !archive.Told() && !strayId)
        ReportContentErrorIn(path.Text(), "the button catalogue has no button \"" + id + "\"");
    return button;
}
