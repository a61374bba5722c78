// The check box: toggled by any mouse button, drawn from its images or as a box with a cross.
#include "tesk/_fendle/Checkbox.h"

#include "tesk/_fendle/Graphics.h"

namespace Fendle {

// Keeps one checked flag, which a mouse press flips and SetChecked sets. Both change the flag
// before they tell the listener, so a listener that asks IsChecked gets the new state, and both
// end by marking the widget dirty. Draw then chooses between two images, two parts of one image,
// and a plain box.
Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : Widget(id), mListener(listener), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mShowsFinger = true;
}

void Checkbox::SetChecked(bool checked, bool tellListener)
{
    mChecked = checked;
    if (tellListener && mListener != nullptr)
        mListener->CheckboxChecked(mId, checked);
    MarkDirtySelf();
}

void Checkbox::MouseDown(int, int, int, int)
{
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->CheckboxChecked(mId, mChecked);
    MarkDirtySelf();
}

void Checkbox::Draw(Graphics& graphics)
{
    if (mCheckedRect.mWidth == 0 && mCheckedImage && mUncheckedImage) {
        graphics.DrawImage(mChecked ? mCheckedImage.get() : mUncheckedImage.get(), 0, 0);
        return;
    }
    if (mCheckedRect.mWidth != 0 && mUncheckedImage) {
        // One image holds both states.
        graphics.DrawImageSrc(mUncheckedImage.get(), 0, 0, mChecked ? mCheckedRect : mUncheckedRect, false);
        return;
    }
    // Images that fit neither case above draw nothing; the plain box is kept for a widget without
    // images.
    if (mCheckedImage || mUncheckedImage)
        return;
    const int w = mWidth, h = mHeight;
    graphics.SetColor(mOutlineColor);
    graphics.FillRect(0, 0, w, h);
    graphics.SetColor(mInnerColor);
    // Leaves one pixel of the outline colour on each side.
    graphics.FillRect(1, 1, w - 2, h - 2);
    if (!mChecked)
        return;
    graphics.SetColor(mCheckColor);
    graphics.DrawLine(1.0f, 1.0f, float(w - 2), float(h - 2));
    graphics.DrawLine(float(w - 1), 1.0f, 1.0f, float(h - 2));
}

} // namespace Fendle
