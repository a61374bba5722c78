// The sliding panel: geometry, slide, drawing, point test, the jump on a click, saved target.
#include "InGame/Zadvizhka.h"

#include <algorithm>
#include <cstdlib>

#include "Events/GameEventRecords.h"
#include "Events/MouseClickEvent.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/Generator.h"

// Slides one picture between two points inside a widget box that covers both ends. SetContent and
// Load choose the direction, UpdateF runs a timer between 0 and the slide time, and PlacePicture
// turns it into the offset that Draw and IsPointVisible use. A release raises the level jump only
// when the timer stands at the slide time. The target level waits in the panel until then, and
// Save and Load carry it through the location's record.
Zadvizhka::Zadvizhka(const nstd::string& locationName, Fendle::Image* image, int mainX, int mainY, int ispyX,
                     int ispyY)
    : mImage(image), mLocationName(locationName)
{
    const int halfWidth = image ? image->GetWidth() / 2 : 0;
    const int halfHeight = image ? image->GetHeight() / 2 : 0;
    const int left = std::min(mainX, ispyX);
    const int top = std::min(mainY, ispyY);
    // Centres at x 100 and 300 with a picture 40 wide give a left edge of 80 and a width of 240.
    Resize(left - halfWidth, top - halfHeight, std::abs(mainX - ispyX) + 2 * halfWidth,
           std::abs(mainY - ispyY) + 2 * halfHeight);
    mMainOffset = TVector2<float>(float(mainX - left), float(mainY - top));
    mIspyDelta = TVector2<float>(float(ispyX - mainX), float(ispyY - mainY));
    PlacePicture();
}

void Zadvizhka::SetContent(bool extended, const nstd::string& targetLevel)
{
    mExtended = extended;
    mTargetLevel = extended ? targetLevel : nstd::string();
}

void Zadvizhka::Load()
{
    const LocationState* record = LocationRecord(mLocationName);
    if (!record)
        return;
    mTargetLevel = record->LevelToGo;
    if (!mTargetLevel.empty())
        mExtended = true;
}

void Zadvizhka::Save()
{
    if (LocationState* record = LocationRecord(mLocationName))
        record->LevelToGo = mTargetLevel;
}

void Zadvizhka::PlacePicture()
{
    // A slide time of 0 stands at either end at once.
    const float f = mSlideTime > 0.0f ? mSlideTimer / mSlideTime : (mExtended ? 1.0f : 0.0f);
    // With a slide of 200 across, a quarter of the slide time moves the picture 50.
    mPicture.x = static_cast<int>(mMainOffset.x + f * mIspyDelta.x);
    mPicture.y = static_cast<int>(mMainOffset.y + f * mIspyDelta.y);
}

void Zadvizhka::UpdateF(float hundredths)
{
    Fendle::Widget::UpdateF(hundredths);
    const float dt = hundredths * 0.01f;
    mSlideTimer = std::clamp(mSlideTimer + (mExtended ? dt : -dt), 0.0f, mSlideTime);
    PlacePicture();
}

void Zadvizhka::Draw(Fendle::Graphics& graphics)
{
    Fendle::Widget::Draw(graphics);
    if (mImage)
        graphics.DrawImage(mImage.get(), mPicture.x, mPicture.y);
}

bool Zadvizhka::IsPointVisible(int x, int y)
{
    if (mMouseIgnored)
        return false;
    // In mid-slide the whole box takes the pointer.
    if (mSlideTimer > 0.0f && mSlideTimer < mSlideTime)
        return true;
    if (!mImage)
        return true;
    const int celWidth = mImage->GetWidth() / std::max(1, mImage->GetCols());
    const int celHeight = mImage->GetHeight() / std::max(1, mImage->GetRows());
    const int px = x - mPicture.x;
    const int py = y - mPicture.y;
    // Of a cel 60 high, rows 20 to 59 count.
    return px >= 0 && px < celWidth && py >= kClickThroughRows && py < celHeight;
}

void Zadvizhka::MouseUp(int x, int y, int button, int count)
{
    if (!AnnounceMouseClick(false, x, y, button, count) || !IsFullyOut())
        return;
    GameEvent_JumpLevel jump;
    jump.level_name = mTargetLevel;
    jump.popup = false;
    jump.play_jump_sound = true;
    jump.delay = 0.0f;
    jump.effect_time = -1.0f;
    // Cleared before the event is raised, so a handler that saves the panel stores no used target.
    mTargetLevel = nstd::string();
    Ovek::Generator<GameEvent_JumpLevel>::Raise(jump);
}
