// WidgetFade: a full-screen widget that draws one colour fader and lets every click through.
#pragma once

#include "Gui/ColorFader.h"
#include "tesk/_fendle/Widget.h"

class WidgetFade : public Fendle::Widget {
public:
    WidgetFade();

    void Setup(const Ovek::Color& start, const Ovek::Color& end, float period);
    // The owner starts and stops the fade through the fader.
    ColorFader& Fader() { return mFader; }

    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    // Never under the mouse: the widget below takes the input.
    bool IsPointVisible(int x, int y) override;

private:
    ColorFader mFader;
};
