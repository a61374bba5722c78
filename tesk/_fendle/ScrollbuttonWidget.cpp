// The scroll bar's arrow button: a grey face, a bevel or a pressed outline, and an arrow of four steps.
#include "tesk/_fendle/ScrollbuttonWidget.h"

#include "tesk/_fendle/Graphics.h"

namespace Fendle {
namespace {

// Paints the button in layers: the grey face over the whole widget, then a raised bevel or a
// pressed outline, then the arrow. Draw picks the arrow's colour and a shift of 0 or 1 from the
// button's state, and DrawArrow works out the direction from the id, orientation and arrow type.
// DrawBevel uses no widget state, only the rectangle it is given.
const Ovek::Color kFaceGrey(212, 212, 212, 255);
const Ovek::Color kShadowGrey(132, 132, 132, 255);
// The arrow is four rows (or columns) of 1, 3, 5 and 7 pixels.
constexpr int kArrowSteps = 4;

} // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener), mArrowType(arrowType)
{
}

void ScrollbuttonWidget::DrawBevel(Graphics& g, int x, int y, int w, int h)
{
    g.SetColor(Ovek::kOpaqueWhite);
    g.FillRect(x + 1, y + 1, w - 2, 1);
    g.FillRect(x + 1, y + 1, 1, h - 2);
    g.SetColor(Ovek::kOpaqueBlack);
    g.FillRect(x, y + h - 1, w, 1);
    g.FillRect(x + w - 1, y, 1, h);
    // Drawn after the white edges: the grey lines overwrite their far ends at (x + w - 2, y + 1)
    // and (x + 1, y + h - 2).
    g.SetColor(kShadowGrey);
    g.FillRect(x + 1, y + h - 2, w - 2, 1);
    g.FillRect(x + w - 2, y + 1, 1, h - 2);
}

void ScrollbuttonWidget::Draw(Graphics& g)
{
    g.SetColor(kFaceGrey);
    g.FillRect(0, 0, mWidth, mHeight);
    int shift = 0;
    if (IsButtonDown()) {
        g.SetColor(kShadowGrey);
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
        shift = 1;
    } else {
        DrawBevel(g, 0, 0, mWidth, mHeight);
    }
    g.SetColor(mDisabled ? kShadowGrey : Ovek::kOpaqueBlack);
    DrawArrow(g, shift);
}

void ScrollbuttonWidget::DrawArrow(Graphics& g, int s)
{
    const int w = mWidth;
    const int h = mHeight;
    if (mHorizontal || mArrowType == kArrowLeft || mArrowType == kArrowRight) {
        const bool right = mId != 0 && mArrowType != kArrowLeft;
        for (int b = 0; b < kArrowSteps; ++b) {
            // With w = 16 and s = 0, a right arrow fills columns 9, 8, 7, 6 and a left one 6, 7,
            // 8, 9, so the 1-pixel tip leads either way.
            const int x = right ? (w - 4) / 2 + s - b + 3 : b + (w - 4) / 2 + s;
            g.FillRect(x, h / 2 - b - (1 - s), 1, 2 * b + 1);
        }
        return;
    }
    const bool down = mId != 0 && mArrowType != kArrowUp;
    for (int a = 0; a < kArrowSteps; ++a) {
        const int y = down ? (h - 4) / 2 + s - a + 3 : a + (h - 4) / 2 + s;
        g.FillRect(w / 2 - a - (1 - s), y, 2 * a + 1, 1);
    }
}

} // namespace Fendle
