// ParallaxBoard: the full-screen cut-scene with its scene, music, texts, skip object and fades.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

#include "Gui/Pauseable.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class MemoryImage;
}
namespace Ovek {
class SGxVecGroup;
class SGxVisibility;
}
namespace tesk::sound {
class Music;
}

// state 1 fading in, -1 fading out, 0 idle.
struct ParallaxFade {
    float time = 0;
    float fadeIn = 0;
    float fadeOut = 0;
    int state = 0;
};

// A "String" of the cut-scene file. The lines are placed but not drawn: the texts a
// cut-scene shows are its scene's own text nodes.
struct ParallaxTextLine {
    nstd::string text;  // the string-table id, then the text looked up
    float fadeInTime = -1;
    float fadeOutTime = -1;
    uint32_t color = 0xFFFFFFFFu;
    int x = 512;
    int y = 384;
};

// Plays "pxs/<name>.xml": fades in, plays its scene for the play time, fades out over the
// last fade-out seconds and ends; a click on the skip object ends it at once. It never ends
// before the game application allows it (AllowEnd), and the application removes it.
class ParallaxBoard : public Ovek::SGxWidget<Fendle::Widget>, public Pauseable {
public:
    static constexpr const char* kFolder = GameStructure::kCutSceneFolder;
    static constexpr const char* kStrings = "STR_PARALAXES";

    // timeToSkip: seconds before the skip object shows; negative shows it at once.
    ParallaxBoard(const nstd::string& name, bool autoNext, float timeToSkip);
    ~ParallaxBoard() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using Fendle::Widget::MouseUp;
    // The music pauses with the scene; pauses nest.
    void SetPaused(bool paused) override;

    void SetBackground(Fendle::MemoryImage* image);
    // Set every frame by the game application while no location loading holds it back.
    void AllowEnd() { mMayEnd = true; }

    const nstd::string& Name() const { return mName; }
    bool IsPlaying() const { return mPlaying; }
    bool IsSkipped() const { return mSkipped; }
    bool IsFadingOut() const { return mFade.state == -1; }
    const ParallaxFade& Fade() const { return mFade; }
    // The brightness of the scene, 0 to 255.
    int Alpha() const;
    float PlayTime() const { return mPlayTime; }
    float Elapsed() const { return mElapsed; }
    float TimeToSkip() const { return mTimeToSkip; }
    bool HasScene() const;
    bool HasSkipObject() const { return mSkipObject != nullptr; }
    // The skip object shows (its alpha is 1).
    bool IsSkipShown() const;
    bool HasMusic() const { return mMusic != nullptr; }
    const tesk::vector<ParallaxTextLine>& TextLines() const { return mTextLines; }
    // The scene and, last, the skip object.
    Ovek::SGxVecGroup* SceneRoot() const { return mSceneRoot.get(); }

private:
    bool LoadFile();
    bool LoadScene(const nstd::string& path);
    void LoadSkipObject();
    void StartFadeIn();
    void StartFadeOut();
    bool CanSkipNow() const;
    // The skip object shows once the end is allowed and the skip delay has run.
    void ShowSkipObject();

    boost::intrusive_ptr<Fendle::MemoryImage> mBackground;
    boost::intrusive_ptr<Ovek::SGxVisibility> mSkipObject;
    ParallaxFade mFade;
    tesk::vector<ParallaxTextLine> mTextLines;
    boost::intrusive_ptr<tesk::sound::Music> mMusic;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSceneRoot;
    // Draws the root at the brightness of the fade.
    boost::intrusive_ptr<Ovek::SGxVisibility> mBrightness;
    nstd::string mName;
    bool mPlaying = true;
    bool mSkipped = false;
    bool mMayEnd = false;
    bool mAutoNext;
    bool mListAdvanced = false;
    float mSkipTimer = 0;
    float mTimeToSkip;
    float mElapsed = 0;
    float mPlayTime = 2.0f;
    nstd::string mFontId;
};
