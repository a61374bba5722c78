// SliderButton: a node button with a knob dragged along a track; reports values 0..1.
#pragma once

#include "Gui/GuiNodeButton.h"
#include "tesk/_fendle/Image.h"

class SliderButton : public GuiNodeButton {
public:
    SliderButton(Gui_ButtonParent* owner, Gui_SliderParent* sliderParent);

    void Draw(Fendle::Graphics& graphics) override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    using GuiNodeButton::MouseDown;
    using GuiNodeButton::MouseUp;
    void MouseDrag(int x, int y, int dx, int dy) override;
    void Load(VFS::IOArchive& archive) override;
    void ReadExtra(VFS::IOArchive& archive) override;
    void Accept(GuiWidgetVisitor& visitor) override;

    // Ignored outside 0..1 and when unchanged; otherwise the parent hears the move.
    void SetValue(float value);
    float GetValue() const { return mValue; }
    float TrackStart() const { return mTrackStart; }
    float TrackLength() const { return mTrackLength; }
    int KnobY() const { return mKnobY; }

private:
    Gui_SliderParent* mSliderParent;
    float mTrackStart = 0.0f;   // x0 until loaded, then in button coordinates
    float mTrackLength = 0.0f;  // x1 until loaded, then the length
    int mKnobY = 0;
    float mValue = 0.0f;
    bool mDragging = false;
    boost::intrusive_ptr<Fendle::Image> mKnobImage;
};
