// GameHost: the application as the folders of the game see it. The game application
// implements it; every folder below the top reaches the application through GetGameHost()
// and nothing else, so none of them includes the application's own header.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class GameStructure;
class SG_Widget;
namespace tesk::sound {
class Music;
}

class GameHost : public Fendle::FendleAppBase {
public:
    GameHost() = default;
    ~GameHost() override;
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // The game's settings, boxes and location lists.
    virtual GameStructure& Structure() = 0;
    // Developer overlays: hide-objects mode 0, 1 or 2; the information mode 0 off, 1 the
    // mouse bar and frames, 2 the hint states.
    virtual int HideObjectsMode() const = 0;
    virtual int DeveloperInfoMode() const = 0;
    bool DeveloperInfo() const { return DeveloperInfoMode() == 1; }
    // The strategy guide's host (collector's edition only, once loading is done), or null.
    virtual SG_Widget* StrategyGuide() const = 0;
    // Starts a new channel of the loaded sound of that id; false when none could be made.
    virtual bool PlaySound(const nstd::string& id, float pan = 0.0f, bool loop = false,
                           bool panFromMouse = false) = 0;
    // The stereo pan of the mouse over the location being played (the middle without one):
    // sounds that follow the cursor play there.
    virtual float GetMousePan() const = 0;
    // 0 standard cursors, 1 big, -1 not chosen yet; choosing swaps the cursor sets.
    virtual int CursorSet() const = 0;
    virtual void SetCursorSet(bool big) = 0;
    // A newly chosen player brings its own list of cut-scenes seen.
    virtual void SetPlayedParallaxes(const tesk::vector<nstd::string>& played) = 0;
    // The level the next location board opens first; empty lets the location choose.
    virtual const nstd::string& LevelName() const = 0;
    // The index of the running entry in the current list, -1 none.
    virtual int ListIndex() const = 0;
    // Remembers a cut-scene the current player has seen, in the profile too.
    virtual void NoteParallaxPlayed(const nstd::string& name) = 0;
    // The main menu shows its video gallery.
    virtual bool IsVideoGalleryOpen() const = 0;

    // The flow between the screens.
    virtual void PlayMenuMusic(bool loop) = 0;
    // The music of that name ("music/..."); with a sound device, a missing file is reported
    // as a content error.
    static boost::intrusive_ptr<tesk::sound::Music> FindMusic(const nstd::string& name);
    virtual void ShowMainScreen() = 0;
    virtual void RemoveMainScreen() = 0;
    virtual void PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip) = 0;
    virtual void GoToNextLocation() = 0;
    virtual void StartListEntry(int n) = 0;
    virtual bool IsGameListFinished(bool story) = 0;
    virtual void RemoveGameBoard() = 0;
    virtual void RestartLocation(bool reset) = 0;
    virtual void JumpToLevel(int n) = 0;

protected:
    // The application becomes the one GetGameHost() answers, and stops being it (also
    // done when it is destroyed).
    void Attach();
    void Detach();
};

// The one application object while the program runs; null before and after.
GameHost* GetGameHost();

// True when the application property "CollectorsEdition" is a true boolean: the
// collector's edition with its own title, data folder and strategy guide (set at start-up).
extern bool gCollectorsEdition;
