// The prototype list: its looks and scroll bar from the prototype and its clicks as commands.
#include "tesk/_ovek/GuiMyList.h"

#include "tesk/_fendle/ScrollbarWidget.h"
#include "tesk/_ovek/GuiWidgetFactory.h"
#include "tesk/core/TeskCommon.h"

namespace Ovek::Gui {

namespace {

constexpr int kScrollbarId = -11;
// The bar's starting size; the list's Resize gives it the list's height.
constexpr int kScrollbarSize = 15;
// "align.flags": bit 0 left, bit 1 right (right wins); given without either, centred.
constexpr unsigned kAlignLeft = 1;
constexpr unsigned kAlignRight = 2;
// "list.flags": bit 0 puts the bar at the left, bit 1 shows it even with nothing to scroll.
constexpr unsigned kBarAtLeft = 1;
constexpr unsigned kBarAlwaysShown = 2;

int JustifyOf(unsigned flags)
{
    if ((flags & kAlignRight) != 0)
        return Fendle::ListWidget::kJustifyRight;
    if ((flags & kAlignLeft) != 0)
        return Fendle::ListWidget::kJustifyLeft;
    return Fendle::ListWidget::kJustifyCentre;
}

} // namespace

MyList::MyList(Proto& proto) : Fendle::ListWidget(0, nullptr, this), mProto(&proto)
{
    mFont = proto.FindFont("Font");
    InitWidgetFromProto(proto, *this);
    mHiliteFont = proto.FindFont("hilite.font");
    mId = proto.mIndex;
    mIdText = IntToString(mId);
    ReadLooks(proto);
    AttachScrollbar(proto);
}

void MyList::ReadLooks(const Proto& proto)
{
    mDrawOutline = proto.mDrawFrame == Proto::kOn;
    Color color;
    if (proto.mFillBack == Proto::kOn && proto.FindColor("back.color", color))
        SetColor(COLOR_BKG, color);
    if (proto.FindColor("text.color", color))
        SetColor(COLOR_TEXT, color);
    if (proto.FindColor("text.hilite.color", color))
        SetColor(COLOR_HILITE, color);
    mMarkImage = proto.FindImage("mark.image");
    unsigned flags = 0;
    if (proto.FindUnsigned("align.flags", flags))
        mJustify = JustifyOf(flags);
}

void MyList::AttachScrollbar(const Proto& proto)
{
    unsigned flags = 0;
    proto.FindUnsigned("list.flags", flags);
    auto* bar = new Fendle::ScrollbarWidget(kScrollbarId, this);
    bar->Resize(0, 0, kScrollbarSize, kScrollbarSize);
    SetScrollbar(bar, (flags & kBarAtLeft) != 0, (flags & kBarAlwaysShown) == 0);
}

void MyList::ListClicked(Fendle::ListWidget&, int row, int)
{
    if (mParent == nullptr)
        return;
    nstd::string command;
    if (mProto->FindString("command.text", command)) {
        command += nstd::string(" ");
        command += IntToString(row);
        mParent->Command(command.c_str(), this);
    } else if (mId >= 0) {
        command = nstd::string("LIClicked:");
        command += IntToString(row);
        mParent->Command(command.c_str(), this);
    }
}

} // namespace Ovek::Gui
