// NewBeltPackConfig: the look of the belt's slots that its items read (scales, the offset of
// items that open a level and the sign they show).
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/TVector2.h"

struct NewBeltPackConfig {
    float normal_scale = 1.0f;
    float selected_scale = 1.0f;
    float pointed_scale = 1.0f;
    float normal_scale_jump_item = 1.0f;
    float pointed_scale_jump_item = 1.0f;
    TVector2<float> jump_item_offset{1.0f, 1.0f};
    // Shown on items that open a level; none when the belt has no such scene.
    Ovek::SGxNodePtr itemJumpNode;
};
