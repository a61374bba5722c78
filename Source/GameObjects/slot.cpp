// The developer inspector's button: fill, outline and caption, and its click.
#include "GameObjects/slot.h"

#include "tesk/_fendle/Graphics.h"

slot::slot(const nstd::string& caption, int32_t r, int32_t g, int32_t b, int32_t a, SlotInterface* listener,
           Fendle::Font* font)
    : mCaption(caption), mColour(r, g, b, a), mListener(listener), mFont(font)
{
}

void slot::Draw(Fendle::Graphics& g)
{
    Ovek::Color fill = mColour;
    fill.a = mActive ? kActiveAlpha : kIdleAlpha;
    g.SetColor(fill);
    g.FillRect(0, 0, mWidth, mHeight);
    g.SetColor(mHover ? Ovek::Color(0xffffffffu) : Ovek::Color(0xff808080u));
    // The outline's right and bottom edges lie on the last column and row, inside the widget.
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    if (!mFont)
        return;
    g.SetFont(mFont.get());
    g.SetColor(Ovek::Color(0xffffffffu));
    // The caption sits in the middle of the row: its baseline one ascent below the line's top.
    const int top = (mHeight - mFont->mHeight) / 2;
    g.DrawString(mCaption, mWidth / 2 - mFont->StringWidth(mCaption) / 2, top + mFont->mAscent);
}

void slot::MouseDown(int, int, int, int)
{
    if (mListener != nullptr)
        mListener->OnSlotClicked(this);
}
