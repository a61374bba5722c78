// GuiBox: one frame box of "images/gui/boxes/boxes.xml": the frame image and how it is cut.
#pragma once

#include "tesk/core/nstd_string.h"

struct GuiBox {
    nstd::string image_id;  // resource id of the frame image
    // The "rect" quad: the border widths left, top, right, bottom; -1 when not given.
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    bool draw_from_edge = false;  // "draw_from" "edge": middle and edges start at the borders
    bool scale = false;           // "draw_type" "scale": middle and edges are stretched
};
