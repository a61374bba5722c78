// gamelib::TitleScreen: the first screen. Publisher logos one after the other, then the
// engine's logo scene under a fading white veil, while the loading thread loads the game.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <memory>

#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {
class Image;
}
namespace Ovek {
class SGxNode;
}

namespace gamelib {

// The publisher's pictures "publisher/logo0" to "publisher/logo6"; missing numbers are
// skipped. Each fades in for a second, holds, and fades out over the last second of five.
class TitleLogoSequence {
public:
    static constexpr int kMaxLogos = 7;
    static constexpr float kFadeInEnd = 1.0f;
    static constexpr float kHoldEnd = 4.0f;
    static constexpr float kEnd = 5.0f;

    TitleLogoSequence();
    ~TitleLogoSequence();

    // Drops the shown picture and loads the next one; true when a picture is shown.
    bool NextLogo();
    // true while a picture is shown.
    bool Update(float dt);
    // A shown picture over white; after the last one a white veil that fades out.
    bool Draw(Fendle::Graphics& graphics);

    bool HasLogo() const { return mImage != nullptr; }
    int Alpha() const { return mAlpha; }

private:
    nstd::string mFolder;
    boost::intrusive_ptr<Fendle::Image> mImage;
    int mNextNumber = 0;
    float mTime = 0;
    int mAlpha = 0;
    bool mDrawn = false;
};

class TitleScreen : public Ovek::SGxWidget<Fendle::Widget> {
public:
    // Where the engine's logo scene lives.
    static constexpr const char* kLogoScenePath = "objs/VantrelLogo/vantrellogo.obj.xml";

    // The developer start widget's prototype and its controls: check boxes for developer
    // mode (10), no sound (12), no cut-scenes (13) and the statistics overlay (14); buttons
    // start (21) and quit (23).
    static constexpr const char* kStartWidgetId = "GUI_DEBUG_START";
    enum StartControl : int {
        kDeveloperMode = 10,
        kNoSound = 12,
        kNoParallax = 13,
        kStatistics = 14,
        kStart = 21,
        kUnused = 22,
        kQuit = 23,
    };

    // With the property "StartDebugWidget" true and the prototype "GUI_DEBUG_START" loaded,
    // the start widget shows first and the loading waits for its start button.
    TitleScreen();
    ~TitleScreen() override;

    void LoadEngineLogo();
    // The start widget's buttons; false for an id that is not one of them.
    bool OnStartWidget(int id);
    bool Command(const char* text, Fendle::Widget* sender) override;
    Fendle::Widget* StartWidget() const { return mStartWidget.get(); }
    // Called by the application on the main thread once the loading thread is done.
    void SetLoadingDone();

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y) override;
    using Fendle::Widget::MouseUp;

    bool SceneStarted() const { return mSceneStarted; }
    float PlayTime() const { return mPlayTime; }

private:
    bool CreateStartWidget();
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);

    boost::intrusive_ptr<Fendle::Widget> mStartWidget;
    boost::intrusive_ptr<Ovek::SGxNode> mLogoScene;
    std::unique_ptr<TitleLogoSequence> mLogoSequence;
    float mPlayRate = 1.0f;
    float mPlayTime = 2.0f;
    float mExitDelay = 1.0f;
    float mExitDelayLimit = 1.0f;
    float mLoadSwell = 0;
    float mSceneTime = 0;
    bool mSceneStarted = false;
    bool mLoadingDone = false;
};

} // namespace gamelib
