// The shared button catalogue "guis/common_buttons/common_buttons.xml": standard buttons
// taken by id and aligned in a target rectangle.
#pragma once

#include "Gui/GuiNodeButton.h"
#include "tesk/core/ContentNames.h"

// Alignment of a catalogue button ("rel"): horizontal bits 0x10 left, 0x20 centre, 0x40
// right; vertical 0x01 top, 0x02 centre, 0x04 bottom.
class CommonButtonAlign {
public:
    explicit CommonButtonAlign(const nstd::string& rel);
    int Code() const { return mCode; }
    // The point of an area of that size on which the button's centre lands.
    Fendle::TPoint<int> AnchorPoint(int areaWidth, int areaHeight, int buttonWidth, int buttonHeight) const;

private:
    int mCode;
};

// The buttons the game takes from the catalogue (each screen names its button through this
// set), and the alignments a catalogue button's "rel" gives.
inline constexpr tesk::Words kCommonButtonIds{"button id", "cont_close, sg_close, popup_close"};
inline constexpr tesk::Words kCommonButtonAlignments{"button alignment", "LT, RT, LB, RB, LC, RC, CT, CB, CC"};

// The first catalogue button of that id, loaded and moved into the target; none when the
// catalogue or the id is missing.
boost::intrusive_ptr<GuiNodeButton> CreateCommonButton(const nstd::string& id, Gui_ButtonParent* parent,
                                                       const Fendle::TRect<int>& target);
