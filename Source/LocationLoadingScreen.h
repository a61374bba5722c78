// LocationLoadingScreen: the loading bar scene shown over a location's cut-scene while the
// location loading thread builds the in-game board.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "LocationLoadingThread.h"
#include "tesk/_ovek/LoadingScreen.h"

namespace Ovek {
class AnimaControl;
class SGxNode;
}

class LocationLoadingScreen : public Ovek::LoadingScreen {
public:
    // The scene named by the property "ParalaxLoadingBarObj", centred on the screen; its
    // texts come from "STR_COMMON" and the animation below "scene/anima_loading" is the bar.
    explicit LocationLoadingScreen(LocationLoadingThread* thread);
    ~LocationLoadingScreen() override;

    // Nothing without a scene or once the percent is 100, so that the cut-scene below
    // shows alone; otherwise the bar animation stands at the percent of its range.
    void Draw(Fendle::Graphics& graphics) override;

    LocationLoadingThread* Thread() const { return mThread.get(); }
    bool HasScene() const { return mScene != nullptr; }
    Ovek::AnimaControl* BarAnimation() const { return mBar.get(); }

private:
    boost::intrusive_ptr<LocationLoadingThread> mThread;
    boost::intrusive_ptr<Ovek::SGxNode> mScene;
    boost::intrusive_ptr<Ovek::AnimaControl> mBar;
};
