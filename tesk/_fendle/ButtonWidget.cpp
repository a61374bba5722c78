// The push button: hover fade, listener calls, and drawing from images or as a bevelled frame.
#include "tesk/_fendle/ButtonWidget.h"

#include <algorithm>

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/render/Transform2D.h"

namespace Fendle {

namespace {

// Label flags: the anchor y is the baseline.
constexpr int kBaselineFlag = 16;
constexpr int kRightFlag = 2;

ButtonListener& SilentListener()
{
    static ButtonListener listener;
    return listener;
}

// The entries stand in the order of ColorIndex, since the constructor appends them one by one:
// index 0, the tint, is opaque white and index 8, the hovered face, is the grey of 232.
const Ovek::Color kDefaultColors[] = {
    {255, 255, 255, 255}, {0, 0, 0, 255},       {0, 0, 0, 255},       {100, 100, 100, 255}, {0, 0, 0, 255},
    {255, 255, 255, 255}, {132, 132, 132, 255}, {212, 212, 212, 255}, {232, 232, 232, 255},
};

} // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener)
    : Widget(id), mListener(listener != nullptr ? listener : &SilentListener())
{
    mTranslucent = true;
    for (const Ovek::Color& color : kDefaultColors)
        mColors.push_back(color);
}

void ButtonWidget::DrawButtonImage(Graphics& graphics, Image* image, const TRect<int>& source, int x, int y)
{
    // A source of width 0 means the whole image. The size drawn is always the button's own, also
    // when x and y shift the picture.
    const TRect<int> whole = source.mWidth == 0 ? TRect<int>(0, 0, image->GetWidth(), image->GetHeight()) : source;
    graphics.DrawImageStretched(image, TRect<int>(x, y, mWidth, mHeight), whole);
}

void ButtonWidget::SetFont(Font* font)
{
    mFont = font;
}

bool ButtonWidget::IsButtonDown()
{
    // Needs the press and the hover together, so a held button looks released while the mouse is
    // off it.
    return mIsDown && mIsOver && !mDisabled;
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (mIsDown && mIsOver)
        mListener->ButtonDownTick(mId);
    UpdateHoverFade();
}

// Moves mOverAlpha one step per update. With a fade-in speed of 0.25 it goes from 0 to 1 in four
// updates, and after that no more redraws are asked for. When the mouse leaves a held button the
// alpha stays, and it fades only once the button is released.
void ButtonWidget::UpdateHoverFade()
{
    if (mIsOver) {
        if (mOverAlphaFadeInSpeed > 0.0f && mOverAlpha < 1.0f) {
            mOverAlpha = std::min(1.0f, mOverAlpha + mOverAlphaFadeInSpeed);
            MarkDirtySelf();
        }
    } else if (!mIsDown && mOverAlpha > 0.0f) {
        // Without a fade-out speed the alpha drops to 0 in one step; otherwise it would stay above
        // 0 for good.
        mOverAlpha = mOverAlphaSpeed > 0.0f ? std::max(0.0f, mOverAlpha - mOverAlphaSpeed) : 0.0f;
        MarkDirtySelf();
    }
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (mDisabledImage)
        MarkDirtySelf();
}

// Entering and leaving change the look only when something shows the hover.
void ButtonWidget::MarkDirtyForHover()
{
    if (IsButtonDown() || mOverImage || GetColor(kLabelOver) != GetColor(kLabel))
        MarkDirtySelf();
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, a fade-out still running is cut off, so that DrawLooks takes its plain
    // hover branch instead of a half-transparent over image.
    if (mOverAlphaFadeInSpeed == 0.0f && mOverAlpha > 0.0f)
        mOverAlpha = 0.0f;
    MarkDirtyForHover();
    mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    // Without a fade-out the hover ends at once. With one, the alpha may still be 0 because the
    // plain branch drew the hover, so it starts from 1 to give the updates something to fade. A
    // fade-in cut short at 0.4 fades out from 0.4.
    if (mOverAlphaSpeed == 0.0f && mOverAlpha > 0.0f)
        mOverAlpha = 0.0f;
    else if (mOverAlphaSpeed > 0.0f && mOverAlpha == 0.0f)
        mOverAlpha = 1.0f;
    MarkDirtyForHover();
    mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int, int, int, int count)
{
    MarkDirtySelf();
    // By default this call goes on to ButtonPress. A listener that overrides ButtonPressClicks
    // must call ButtonPress itself if it wants both.
    mListener->ButtonPressClicks(mId, count);
}

void ButtonWidget::MouseUp(int, int, int, int)
{
    MarkDirtySelf();
    if (mIsOver && mManager != nullptr && mManager->mHasFocus)
        mListener->ButtonDepress(mId);
}

void ButtonWidget::MouseUp(int, int) {}

Ovek::Color ButtonWidget::Tinted(int index) const
{
    return GetColor(kTint) * GetColor(index);
}

void ButtonWidget::Draw(Graphics& graphics)
{
    if (mNoDraw)
        return;
    const Ovek::Color saved = graphics.GetColor();
    // Inversion swaps the two looks: an inverted button is drawn pressed at rest and raised while
    // held.
    const bool shown = IsButtonDown() != mInverted;
    // A normal or a down image is enough to replace the frame; an over image alone is not.
    if (mNormalImage || mDownImage)
        DrawLooks(graphics, shown);
    else if (!mFrameNoDraw)
        DrawFrame(graphics, shown);
    if (!mLabel.empty())
        DrawButtonLabel(graphics, shown);
    graphics.SetColor(saved);
}

void ButtonWidget::DrawLooks(Graphics& graphics, bool shown)
{
    const Ovek::Color tint = GetColor(kTint);
    graphics.SetColor(tint);
    if (shown) {
        // Only a down image is drawn in place. The images that stand in for it move one pixel
        // right and down, so that the press still shows.
        if (mDownImage)
            DrawButtonImage(graphics, mDownImage.get(), mDownRect, 0, 0);
        else if (mOverImage)
            DrawButtonImage(graphics, mOverImage.get(), mOverRect, 1, 1);
        else if (mNormalImage)
            DrawButtonImage(graphics, mNormalImage.get(), mNormalRect, 1, 1);
        return;
    }
    const bool overOrDown = mIsOver || mIsDown;
    // Disabled is tested before the hover looks. With only a normal image, mDisabledColor is what
    // sets the button apart, and an alpha of 0 there means no extra colour.
    if (mDisabled && (mDisabledImage || mNormalImage)) {
        if (mDisabledColor.a > 0)
            graphics.SetColor(tint * mDisabledColor);
        if (mDisabledImage)
            DrawButtonImage(graphics, mDisabledImage.get(), mDisabledRect, 0, 0);
        else
            DrawButtonImage(graphics, mNormalImage.get(), mNormalRect, 0, 0);
    } else if (mOverAlpha > 0.0f && mOverImage) {
        // A partly transparent over image needs the normal one beneath it; at full alpha that
        // drawing is left out.
        if (mNormalImage && mOverAlpha < 1.0f)
            DrawButtonImage(graphics, mNormalImage.get(), mNormalRect, 0, 0);
        // The cast cuts the fraction: an alpha of 0.5 gives 127.
        graphics.SetColor(tint * Ovek::Color(255, 255, 255, static_cast<int32_t>(mOverAlpha * 255.0f)));
        DrawButtonImage(graphics, mOverImage.get(), mOverRect, 0, 0);
    } else if (overOrDown) {
        if (mOverColor.a > 0)
            graphics.SetColor(tint * mOverColor);
        if (mOverImage)
            DrawButtonImage(graphics, mOverImage.get(), mOverRect, 0, 0);
        else if (mNormalImage)
            DrawButtonImage(graphics, mNormalImage.get(), mNormalRect, 0, 0);
    } else if (mNormalImage) {
        DrawButtonImage(graphics, mNormalImage.get(), mNormalRect, 0, 0);
    }
    if (overOrDown && mGlowImage)
        DrawButtonImage(graphics, mGlowImage.get(), mGlowRect, 0, 0);
}

void ButtonWidget::DrawFrame(Graphics& graphics, bool shown)
{
    const int w = mWidth, h = mHeight;
    graphics.SetColor(Tinted(mIsOver ? kFaceOver : kFace));
    graphics.FillRect(0, 0, w, h);
    // Swapping the two edge colours turns the raised frame into a sunken one. The top and left
    // strips stop one pixel short, because the bottom and right strips own those corners.
    graphics.SetColor(Tinted(shown ? kDarkEdge : kLightEdge));
    graphics.FillRect(0, 0, w - 1, 1);
    graphics.FillRect(0, 0, 1, h - 1);
    graphics.SetColor(Tinted(shown ? kLightEdge : kDarkEdge));
    graphics.FillRect(0, h - 1, w, 1);
    graphics.FillRect(w - 1, 0, 1, h);
    graphics.SetColor(Tinted(kMiddleEdge));
    // The middle shade lies one pixel inside the dark sides. A raised button of 20 by 10 gets it
    // in row 8 and column 18, a pressed one in row 1 and column 1.
    if (!shown) {
        graphics.FillRect(1, h - 2, w - 2, 1);
        graphics.FillRect(w - 2, 1, 1, h - 2);
    } else {
        graphics.FillRect(1, 1, w - 3, 1);
        graphics.FillRect(1, 1, 1, h - 3);
    }
}

void ButtonWidget::DrawButtonLabel(Graphics& graphics, bool shown)
{
    // The font already set in the graphics serves a button without its own. It can be null too,
    // hence the tests below.
    Font* font = mFont ? mFont.get() : graphics.GetFont();
    // Baseline for a vertically centred label: padding 2, ascent 14 and height 40 give (2 + 14 +
    // 40) / 2 + 1 = 29.
    int y = font != nullptr ? (font->mVertPadding + font->mAscent + mHeight) / 2 + 1 : 0;
    // Justifications other than right are drawn centred.
    int x = mLabelJustify == kJustifyRight ? mWidth : mWidth / 2;
    const int alignment = mLabelJustify == kJustifyRight ? kRightFlag : 0;
    if (shown) {
        ++x;
        ++y;
    }
    graphics.SetFont(font);
    graphics.SetColor(GetColor(kTint));
    // Disabled wins over hover, so a disabled label keeps its colour under the mouse.
    const int colorIndex = mDisabled ? kLabelDisabled : mIsOver ? kLabelOver : kLabel;
    const int lineSpacing = font != nullptr ? font->mLineSpacing : -1;
    graphics.DrawTextBlock(mLabel.c_str(), static_cast<int>(mLabel.size()), x, y, GetColor(colorIndex),
                           alignment | kBaselineFlag, mWidth, Transform2D(), lineSpacing);
}

} // namespace Fendle
