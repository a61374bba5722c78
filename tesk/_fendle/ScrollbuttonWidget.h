// Fendle::ScrollbuttonWidget: the arrow button at either end of a scroll bar.
#pragma once

#include "tesk/_fendle/ButtonWidget.h"

namespace Fendle {

class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow types: 0 chosen by id and orientation, else up, down, left, right.
    enum ArrowType : int { kArrowByButton = 0, kArrowUp = 1, kArrowDown = 2, kArrowLeft = 3, kArrowRight = 4 };

    ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType);

    void Draw(Graphics& graphics) override;

    // The raised bevel of the scroll bar's parts inside (x, y, w, h), without the face.
    static void DrawBevel(Graphics& graphics, int x, int y, int w, int h);

    bool mHorizontal = false;
    int32_t mArrowType = kArrowByButton;

private:
    void DrawArrow(Graphics& graphics, int shift);
};

} // namespace Fendle
