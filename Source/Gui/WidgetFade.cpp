// The full-screen fade widget.
#include "Gui/WidgetFade.h"

#include "Events/Screen.h"

namespace {
// Covers the whole screen with a colour fader that UpdateF advances and Draw paints, while the
// mouse goes to the widgets below.
const Fendle::TRect<int> kScreen(0, 0, kScreenWidth, kScreenHeight);
}

WidgetFade::WidgetFade() : Fendle::Widget(0)
{
    Resize(kScreen.mX, kScreen.mY, kScreen.mWidth, kScreen.mHeight);
    mFader.SetRect(kScreen);
}

void WidgetFade::Setup(const Ovek::Color& start, const Ovek::Color& end, float period)
{
    mFader.Setup(start, end, period, kScreen);
}

void WidgetFade::UpdateF(float hundredths)
{
    // The fader gets seconds: 50 hundredths are passed on as 0.5.
    mFader.Update(hundredths * 0.01f);
    Fendle::Widget::UpdateF(hundredths);
}

void WidgetFade::Draw(Fendle::Graphics& graphics) { mFader.Draw(graphics); }

bool WidgetFade::IsPointVisible(int, int) { return false; }
