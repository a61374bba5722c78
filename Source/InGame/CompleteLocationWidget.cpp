// The stage-complete overlay: its wait, fades, texts, click and saved state.
#include "InGame/CompleteLocationWidget.h"

#include <algorithm>

#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/Generator.h"

namespace {

// Without the string table the id itself serves as the text, so the overlay still has something to
// draw.
nstd::string CommonString(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    StringTable* table = resources ? resources->GetStringTable("STR_COMMON") : nullptr;
    return table ? table->Require(id) : nstd::string(id);
}

// A null font is a valid result here: DrawOverlay leaves out a text whose font is null.
Fendle::Font* FontOf(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    return resources ? resources->GetFont(id) : nullptr;
}

int LineSpacing(const Fendle::Font* font) { return font ? font->mHeight + font->mLineSpacing : 0; }

} // namespace

CompleteLocationWidget::CompleteLocationWidget()
    : mStageText(CommonString("STAGE_IS_COMPLETED")),
      mContinueText(CommonString("CLICK_TO_CONTINUE")),
      mStageFont(FontOf("FONT_LOCATION_END")),
      mContinueFont(FontOf("FONT_STAGE_COMPLETE_SKIP"))
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Ovek::Generator<GameEvent_LocationExit>::Instance().Subscribe(this, 0);
}

CompleteLocationWidget::~CompleteLocationWidget() { UnsubscribeAll(); }

// Both the exit event and a saved record start the overlay here. Unsubscribing keeps a later exit
// event from replacing the delay and the flags while the overlay runs.
void CompleteLocationWidget::Start(float delay, bool waitMouseClick, bool showText)
{
    mDelay = delay;
    mWaitMouseClick = waitMouseClick;
    mShowText = showText;
    UnsubscribeAll();
    mActive = true;
}

void CompleteLocationWidget::OnLocationExit(const GameEvent_LocationExit& payload)
{
    Start(payload.delay, payload.wait_mouse_click, payload.show_text);
}

void CompleteLocationWidget::SetLocation(const nstd::string& locationName)
{
    mLocationName = locationName;
    const LocationState* record = LocationRecord(locationName);
    // The saved delay is the part that was left, so a restored overlay waits the rest and then
    // fades in from the beginning.
    if (record && record->PreCompleted)
        Start(record->LE_Delay, record->LE_MC, record->LE_ShT);
}

void CompleteLocationWidget::Save()
{
    if (!mActive)
        return;
    LocationState* record = LocationRecord(mLocationName);
    if (!record)
        return;
    record->PreCompleted = true;
    // UpdateF counts mDelay down, so a delay of 5 saved after 2 seconds is stored as 3.
    record->LE_Delay = mDelay;
    record->LE_MC = mWaitMouseClick;
    record->LE_ShT = mShowText;
}

void CompleteLocationWidget::UpdateF(float hundredths)
{
    Fendle::Widget::UpdateF(hundredths);
    if (!mActive)
        return;
    const float dt = hundredths * 0.01f;
    if (!mShown) {
        // A delay of 40 is cut to 30 on the first update. The lower bound makes the wait end on
        // exactly 0, which the next test relies on.
        mDelay = std::clamp(mDelay - dt, 0.0f, kMaxDelay);
        if (mDelay == 0.0f) {
            // Tested before the timer advances: it leaves 0 with the first step of the fade, so
            // the sound marks the fade's start.
            if (mFadeTimer == 0.0f) {
                if (GameHost* app = GetGameHost())
                    app->PlaySound("SOUND_GUI_LEVEL_END");
            }
            mFadeTimer = std::clamp(mFadeTimer + dt, 0.0f, mFadeTime);
            // The clamp returns mFadeTime itself at the end, so the equality is reached despite
            // rounding in the steps.
            if (mFadeTimer == mFadeTime) {
                mShown = true;
                if (!mWaitMouseClick)
                    mFinished = true;
            }
        }
    } else if (mWaitMouseClick) {
        // Runs after the backdrop is full: 1.5 seconds of waiting, then 1 second of fading, so the
        // continue text is complete about 2.5 seconds later. The upper bound is the current value,
        // so the delay cannot grow.
        mHintDelay = std::clamp(mHintDelay - dt, 0.0f, mHintDelay);
        if (mHintDelay == 0.0f)
            mHintTimer = std::clamp(mHintTimer + dt, 0.0f, mFadeTime);
    }
    MarkDirtySelf();
}

void CompleteLocationWidget::MouseDown(int x, int y, int clickCount)
{
    Fendle::Widget::MouseDown(x, y, clickCount);
    // A click during the wait or the fade is taken but does not end the overlay.
    if (mActive && mShown)
        mFinished = true;
}

bool CompleteLocationWidget::IsPointVisible(int, int) { return mActive; }

void CompleteLocationWidget::DrawOverlay(Fendle::Graphics& graphics)
{
    if (!mActive)
        return;
    // Halfway through the fade, 0.5 * 220 / 1.0 gives an alpha of 110. The backdrop and the stage
    // text share it.
    const int alpha = static_cast<int>(mFadeTimer * float(kMaxAlpha) / mFadeTime);
    const Ovek::Color previous = graphics.ExchangeColor(Ovek::Color(0, 0, 0, alpha));
    Fendle::Font* previousFont = graphics.GetFont();
    graphics.FillRect(mX, mY, mWidth, mHeight);
    if (!mShowText && mStageFont) {
        graphics.SetFont(mStageFont);
        graphics.SetColor(Ovek::Color(255, 255, 255, alpha));
        // Centred by halves: in a widget 1000 wide, a text 200 wide starts at 500 - 100 = 400, and
        // mX then shifts it to the widget's place.
        const int x = mWidth / 2 - mStageFont->StringWidth(mStageText) / 2;
        const int y = mHeight / 2 - LineSpacing(mStageFont) / 2;
        graphics.DrawString(mStageText, mX + x, mY + y);
    }
    if (mWaitMouseClick && mContinueFont) {
        const int hintAlpha = static_cast<int>(mHintTimer * float(kMaxAlpha) / mFadeTime);
        graphics.SetFont(mContinueFont);
        graphics.SetColor(Ovek::Color(128, 128, 128, hintAlpha));
        const int x = mWidth / 2 - mContinueFont->StringWidth(mContinueText) / 2;
        const int y = mHeight / 2 - LineSpacing(mContinueFont) / 2 + kContinueOffset;
        graphics.DrawString(mContinueText, mX + x, mY + y);
    }
    // The caller goes on drawing with this context, so its font and colour are put back.
    graphics.SetFont(previousFont);
    graphics.SetColor(previous);
}
