// Fendle::ButtonWidget: a push button drawn from up to five images or as a bevelled frame.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/ButtonListener.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/Widget.h"

namespace Fendle {

// Turns a widget's mouse and update calls into calls on one listener, and keeps the state from
// which the look is chosen. The mouse handlers and Update change the hover alpha and mark the
// widget dirty, using the press and hover flags of the base class. Draw then picks images or frame
// and lays the label on top. The listener is called without a null test, so code that replaces it
// must not store null.
class ButtonWidget : public Widget {
public:
    // Roles of the colour table.
    enum ColorIndex : int {
        // Multiplied into image and frame colours; for the label it is set as the graphics colour
        // instead.
        kTint = 0,
        kLabel = 1,
        kLabelOver = 2,
        kLabelDisabled = 3,
        kDarkEdge = 4,
        kLightEdge = 5,
        kMiddleEdge = 6,
        kFace = 7,
        kFaceOver = 8,
    };
    // Label justification.
    enum : int { kJustifyCentre = 0, kJustifyRight = 1 };

    // A null listener becomes a shared one that does nothing.
    ButtonWidget(int id, ButtonListener* listener);

    virtual void DrawButtonImage(Graphics& graphics, Image* image, const TRect<int>& source, int x, int y);
    virtual void SetFont(Font* font);
    virtual bool IsButtonDown();

    void Update() override;
    void Draw(Graphics& graphics) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int count) override;
    void MouseUp(int x, int y, int button, int count) override;
    void MouseUp(int x, int y) override;
    using Widget::MouseDown;
    using Widget::MouseUp;

    nstd::string mLabel;
    int32_t mLabelJustify = kJustifyCentre;
    boost::intrusive_ptr<Font> mFont;
    boost::intrusive_ptr<Image> mNormalImage;
    boost::intrusive_ptr<Image> mOverImage;
    boost::intrusive_ptr<Image> mDownImage;
    boost::intrusive_ptr<Image> mDisabledImage;
    boost::intrusive_ptr<Image> mGlowImage;
    TRect<int> mNormalRect;
    TRect<int> mOverRect;
    TRect<int> mDownRect;
    TRect<int> mDisabledRect;
    TRect<int> mGlowRect;
    bool mInverted = false;
    bool mNoDraw = false;
    bool mFrameNoDraw = false;
    // Not owned, so the listener must outlive the button.
    ButtonListener* mListener = nullptr;
    // Strength of the over image, from 0 to 1.
    float mOverAlpha = 0.0f;
    // Loss of alpha per update once the mouse has left.
    float mOverAlphaSpeed = 0.0f;
    // Gain of alpha per update under the mouse; at 0 the hover look appears in full at once.
    float mOverAlphaFadeInSpeed = 0.0f;
    Ovek::Color mDisabledColor;
    Ovek::Color mOverColor;

private:
    void UpdateHoverFade();
    void MarkDirtyForHover();
    void DrawLooks(Graphics& graphics, bool shown);
    void DrawFrame(Graphics& graphics, bool shown);
    void DrawButtonLabel(Graphics& graphics, bool shown);
    Ovek::Color Tinted(int index) const;
};

} // namespace Fendle
