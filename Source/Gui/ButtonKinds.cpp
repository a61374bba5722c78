// The kinds of node buttons: check box, slider, filling button, the HUD's message buttons and
// the lock button, and the visitors that set them.
#include "Gui/CheckBoxButton.h"
#include "Gui/FillingButton.h"
#include "Gui/HudButtons.h"
#include "Gui/LayoutPath.h"
#include "Gui/SliderButton.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Generator.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>

// Visitors -----------------------------------------------------------------------------------

void CheckBoxVisitor::VisitCheckBox(CheckBoxButton& button) { button.SetChecked(mChecked); }
// Goes through SetValue, so a changed value is also reported to the slider's parent, just as a
// drag is.
void SliderVisitor::VisitSlider(SliderButton& button) { button.SetValue(mValue); }
void LockButtonVisitor::VisitLockButton(LockButton& button) { button.SetLocked(mLocked); }

// Check box ----------------------------------------------------------------------------------

CheckBoxButton::CheckBoxButton(Gui_ButtonParent* owner, Gui_CheckBoxParent* checkBoxParent)
    : GuiNodeButton(owner), mCheckBoxParent(checkBoxParent)
{
}

void CheckBoxButton::MouseUp(int x, int y, int button, int count)
{
    // Capture is dropped before any test, so a refused click cannot leave the mouse tied to this
    // button.
    DropMouseCapture();
    if (!ClickAllowed(x, y, button, count, false))
        return;
    // A checked radio button ignores further clicks; it is unchecked from outside through
    // SetChecked.
    if (mRadio && mChecked)
        return;
    // The parent's answer to OnCheckBox may release this button; the extra reference keeps it
    // alive for the base call at the end.
    boost::intrusive_ptr<GuiNodeButton> keep(this);
    SetChecked(!mChecked);
    // Told after the change, so the parent receives the new state.
    if (mCheckBoxParent)
        mCheckBoxParent->OnCheckBox(mIdText, mChecked);
    GuiNodeButton::MouseUp(x, y, button, count);
}

void CheckBoxButton::Accept(GuiWidgetVisitor& visitor)
{
    if (visitor.Matches(mIdText))
        visitor.VisitCheckBox(*this);
}

// Does not call the parent, so a state set by code or by a visitor raises no OnCheckBox. The
// state's set plays even when the value is unchanged.
void CheckBoxButton::SetChecked(bool checked)
{
    mChecked = checked;
    PlayState(checked ? "Checked" : "unChecked");
}

// Slider -------------------------------------------------------------------------------------

SliderButton::SliderButton(Gui_ButtonParent* owner, Gui_SliderParent* sliderParent)
    : GuiNodeButton(owner), mSliderParent(sliderParent)
{
}

void SliderButton::ReadExtra(VFS::IOArchive& archive)
{
    VFS::TryReadFloatAttr(archive, "x0", mTrackStart);
    // Until Load converts it, mTrackLength holds the track's end x1, not a length.
    VFS::TryReadFloatAttr(archive, "x1", mTrackLength);
    VFS::TryReadIntAttr(archive, "y", mKnobY);
    nstd::string image;
    VFS::ReadNameAttr(archive, "image_path", tesk::names::kImageFile, image, archive.Folder().c_str());
    tesk::vfs::Path path;
    if (LayoutFilePath(archive.Folder(), image, "", path))
        mKnobImage = Fendle::Image::GetImage(path.Text());
}

// Turns the attributes into the track that dragging and drawing use. With x0 = 10, x1 = 110 and a
// width of 20, the track starts at 20 and is 100 long. The base Load has to come first, because
// the size is needed here.
void SliderButton::Load(VFS::IOArchive& archive)
{
    GuiNodeButton::Load(archive);
    const float x0 = mTrackStart;
    const float x1 = mTrackLength;
    mKnobY += mHeight / 2;
    mTrackStart = x0 + float(mWidth) * 0.5f;
    mTrackLength = x1 - x0;
}

void SliderButton::MouseDown(int x, int y, int button, int count)
{
    GuiNodeButton::MouseDown(x, y, button, count);
    mDragging = true;
}

void SliderButton::MouseDrag(int x, int y, int dx, int dy)
{
    // A track of zero length has no position to compute and would divide by zero below.
    if (mDragging && mTrackLength != 0.0f) {
        // With x1 left of x0 the length is negative, so the ends are sorted for the clamp. The
        // division still runs the right way: start 120, length -100 and x = 95 give -25 / -100 =
        // 0.25.
        const float low = std::min(mTrackStart, mTrackStart + mTrackLength);
        const float high = std::max(mTrackStart, mTrackStart + mTrackLength);
        const int p = static_cast<int>(std::clamp(float(x), low, high));
        // Both terms are cut to whole pixels, so a start of 20.5 still yields exactly 0 at the
        // track's beginning.
        mValue = float(p - static_cast<int>(mTrackStart)) / mTrackLength;
        if (mSliderParent)
            mSliderParent->OnSliderMove(mIdText, mValue);
    }
    GuiNodeButton::MouseDrag(x, y, dx, dy);
}

void SliderButton::MouseUp(int x, int y, int button, int count)
{
    mDragging = false;
    // The release is reported even when the mouse never moved, with the value as it stands.
    if (mSliderParent)
        mSliderParent->OnSliderRelease(mIdText, mValue);
    GuiNodeButton::MouseUp(x, y, button, count);
}

void SliderButton::SetValue(float value)
{
    // Values outside 0 to 1 are ignored, not clamped. The equality test also ends the loop when a
    // parent sets the same value again from within OnSliderMove, which works because mValue is
    // stored before the call.
    if (value < 0.0f || value > 1.0f || value == mValue)
        return;
    mValue = value;
    if (mSliderParent)
        mSliderParent->OnSliderMove(mIdText, value);
}

void SliderButton::Accept(GuiWidgetVisitor& visitor)
{
    if (visitor.Matches(mIdText))
        visitor.VisitSlider(*this);
}

void SliderButton::Draw(Fendle::Graphics& graphics)
{
    GuiNodeButton::Draw(graphics);
    // The inverse of MouseDrag: value 0.5 on a track from 20 with length 100 puts the knob at 70.
    const int x = static_cast<int>(mValue * mTrackLength + mTrackStart);
    if (mKnobImage) {
        graphics.DrawImage(mKnobImage.get(), x, mKnobY, true);
        return;
    }
    // Without an image the knob is a bar 20 wide, centred on x and on mKnobY; the caller's colour
    // is put back afterwards.
    const Ovek::Color previous = graphics.ExchangeColor(Ovek::Color(255, 0, 0, 200));
    graphics.FillRect(x - 10, mKnobY - mHeight / 2, 20, mHeight);
    graphics.SetColor(previous);
}

// Filling button -----------------------------------------------------------------------------

FillingButton::FillingButton(Gui_ButtonParent* owner) : GuiNodeButton(owner)
{
    // Every button event arrives here, so OnButton has to compare the id.
    Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
}

void FillingButton::ReadExtra(VFS::IOArchive& archive)
{
    // Cleared first, so an element without "close_time" gets no delay before "Filling" plays.
    mRefill.length = 0.0f;
    VFS::TryReadFloatAttr(archive, "enable_time", mReadyTime);
    VFS::TryReadFloatAttr(archive, "close_time", mRefill.length);
}

void FillingButton::UpdateF(float hundredths)
{
    if (IsPaused())
        return;
    // Scaled before the base call, so the base update runs at the button's speed too.
    hundredths *= mSpeed;
    GuiNodeButton::UpdateF(hundredths);
    if (mDisabled)
        return;
    const float seconds = hundredths * 0.01f;
    if (!mFull) {
        mFilled = std::clamp(mFilled + seconds, 0.0f, mPeriod);
        // Exact comparison is sound here because clamp returns the bound itself once it is
        // reached.
        if (mFilled == mPeriod) {
            mReadyClock = 0.0f;
            mFull = true;
            PlayState("Full");
        }
    } else if (!mReady) {
        // Counts enable_time from the update after the one that filled the button; with 0.5 at
        // speed 1 that takes 50 hundredths.
        mReadyClock = std::clamp(mReadyClock + seconds, 0.0f, mReadyTime);
        if (mReadyClock == mReadyTime) {
            mReady = true;
            mReadyClock = 0.0f;
        }
    }
    StepTimer(seconds);
}

void FillingButton::StepTimer(float seconds)
{
    if (!mRefill.active)
        return;
    mRefill.elapsed = std::clamp(mRefill.elapsed + seconds, 0.0f, mRefill.length);
    // A length of 0 is met at once, so "Filling" then plays on the first running update after
    // "Empty".
    if (mRefill.elapsed == mRefill.length) {
        mRefill.active = false;
        mRefill.elapsed = 0.0f;
        PlayState("Filling");
    }
}

void FillingButton::OnButton(const GameEvent_Button& payload)
{
    // An event for this id empties the button whatever its state text says, but only once it is
    // full.
    if (!(payload.id == mIdText) || !mFull)
        return;
    // With "HintAlwaysSolid" set, the button stays full after use.
    const tesk::AppProps* props = tesk::AppProps::Instance();
    if (props && props->GetBool("HintAlwaysSolid", false))
        return;
    mReadyClock = 0.0f;
    mFilled = 0.0f;
    mReady = false;
    mFull = false;
    PlayState("Empty");
    mRefill.elapsed = 0.0f;
    mRefill.active = true;
}

void FillingButton::MouseEnter()
{
    // Hovering waits for mReady while clicks need only mFull, so during enable_time the button can
    // be clicked but does not react to the pointer entering.
    if (mReady)
        GuiNodeButton::MouseEnter();
}

void FillingButton::MouseLeave()
{
    if (mReady)
        GuiNodeButton::MouseLeave();
}

void FillingButton::MouseDown(int x, int y, int button, int count)
{
    if (mFull && ClickAllowed(x, y, button, count, true))
        GuiNodeButton::MouseDown(x, y, button, count);
}

void FillingButton::MouseUp(int x, int y, int button, int count)
{
    DropMouseCapture();
    if (mFull && ClickAllowed(x, y, button, count, false))
        GuiNodeButton::MouseUp(x, y, button, count);
}

float FillingButton::GetPercent()
{
    // Replaces a period of zero or less for good, not just for this call, to keep the division
    // valid.
    if (mPeriod <= 0.0f)
        mPeriod = 0.1f;
    return std::clamp(mFilled / mPeriod * 100.0f, 0.0f, 100.0f);
}

void FillingButton::SetFillTime(float seconds)
{
    // A period of 0 holds no fraction; the button then counts as empty.
    mFilled = mPeriod > 0.0f ? seconds * (mFilled / mPeriod) : 0.0f;
    // Stored last, because the line above needs the old period to keep the fraction: 5 of 20
    // seconds becomes 10 of 40.
    mPeriod = seconds;
}

// Leaves mFull alone; at 100 percent the next running UpdateF notices the full period and plays
// "Full".
void FillingButton::SetPercent(float percent) { mFilled = mPeriod * percent / 100.0f; }

void FillingButton::UpdateFillAnimation()
{
    // Fits the animation's whole range into the fill period: a range of 2 over a period of 20
    // gives a play rate of 0.1.
    ScrubAnimation("Filling", mFilled, mPeriod);
    if (mFilled == mPeriod) {
        mReadyClock = 0.0f;
        mFull = true;
        PlayState("Full");
    }
}

// HUD buttons --------------------------------------------------------------------------------

namespace {

// Shared by the HUD buttons below: one particular state text plays the button's own set, and any
// other text for this id returns it to "Init".
template <class Button>
void AnswerButtonMessage(Button& button, const GameEvent_Button& payload, const char* state, const char* shown)
{
    if (!(payload.id == button.GetId()))
        return;
    button.PlayState(payload.state == state ? shown : "Init");
}

} // namespace

PhotoButton::PhotoButton(Gui_ButtonParent* owner) : GuiNodeButton(owner)
{
    Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
}
void PhotoButton::OnButton(const GameEvent_Button& payload) { AnswerButtonMessage(*this, payload, "need", "NeedPhoto"); }

DiaryButton::DiaryButton(Gui_ButtonParent* owner) : GuiNodeButton(owner)
{
    Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
}
void DiaryButton::OnButton(const GameEvent_Button& payload) { AnswerButtonMessage(*this, payload, "new_page", "NewPage"); }

FlashLight::FlashLight(Gui_ButtonParent* owner) : GuiNodeButton(owner)
{
    Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
}
void FlashLight::OnButton(const GameEvent_Button& payload) { AnswerButtonMessage(*this, payload, "turn_on", "TurnOn"); }

void LockButton::Accept(GuiWidgetVisitor& visitor)
{
    if (visitor.Matches(mIdText))
        visitor.VisitLockButton(*this);
}

// Keeps no flag; locking here only plays the matching state set.
void LockButton::SetLocked(bool locked) { PlayState(locked ? "Locked" : "UnLocked"); }
