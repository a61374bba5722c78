// Zadvizhka: the sliding panel of the in-game screen: one picture that slides between its
// main position and its find-list position; fully out, a click on it jumps to the level
// the find list names.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"

class Zadvizhka : public Fendle::Widget {
public:
    // The top rows of the picture that let clicks through.
    static constexpr int kClickThroughRows = 20;

    // The two points are the picture's centres at the main and at the find-list position.
    Zadvizhka(const nstd::string& locationName, Fendle::Image* image, int mainX, int mainY, int ispyX, int ispyY);

    // Slides out (extended) towards the find-list position with the level to jump to, or
    // back to the main position.
    void SetContent(bool extended, const nstd::string& targetLevel);
    // The saved target of the location ("LevelToGo"); a target slides the panel out.
    void Load();
    void Save();

    void SetSlideTime(float seconds) { mSlideTime = seconds; }
    void SetMouseIgnored(bool ignored) { mMouseIgnored = ignored; }
    bool IsFullyOut() const { return mSlideTimer == mSlideTime; }
    bool IsExtended() const { return mExtended; }
    float SlideTimer() const { return mSlideTimer; }
    const nstd::string& TargetLevel() const { return mTargetLevel; }
    Fendle::TPoint<int> PicturePosition() const { return mPicture; }

    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseUp;
    bool IsPointVisible(int x, int y) override;

private:
    void PlacePicture();

    boost::intrusive_ptr<Fendle::Image> mImage;
    bool mExtended = false;
    float mSlideTimer = 0.0f;
    Fendle::TPoint<int> mPicture;
    TVector2<float> mMainOffset;
    TVector2<float> mIspyDelta;
    nstd::string mTargetLevel;
    nstd::string mLocationName;
    float mSlideTime = 0.0f;
    bool mMouseIgnored = false;
};
