// GameAnima: a game object's named animation handle over an animation control, and the
// description it is made from.
#pragma once

#include "Profile/SavedEvents.h"
#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}

// One "Anima.Container" element of an object, kept until the object is set up in its level.
struct GameAnimaDesc {
    // A path that shares the control of another handle of the same object.
    static constexpr const char* kRefPrefix = "!ref:";

    nstd::string id;
    nstd::string path;
    float play_rate = 1.0f;
    bool activate = false;
    bool dont_save = false;
    bool auto_play = false;
    bool auto_drop = false;  // read and kept; nothing uses it

    void Load(VFS::IOArchive& ar);
};

class GameAnima;
using GameAnimaPtr = boost::intrusive_ptr<GameAnima>;

// The owner's ordered list of handles; it holds one reference to each. Playing or
// restoring a handle moves it to the end.
using GameAnimaList = tesk::vector<GameAnimaPtr>;

class GameAnima : public Ovek::GCRefable {
public:
    // Appends the new handle to the list; the control must not be null. "activate"
    // refreshes the control and marks the handle started; "auto_play" plays it.
    static GameAnima* Create(const GameAnimaDesc& desc, boost::intrusive_ptr<Ovek::AnimaControl> control,
                             Ovek::AnimaContainerPtr container, GameAnimaList& list);
    GameAnima(const GameAnima&) = delete;
    GameAnima& operator=(const GameAnima&) = delete;

    void Play();
    void Stop();
    void SetTime(float t);
    void SetPlayRate(float rate) { mPlayRate = rate; }
    // Marks the handle started without playing it (its time is set from outside).
    void Activate() { mStarted = true; }
    // Refreshes a started control; the handle for its owner to bind.
    GameAnima* Refresh();
    // False for a "dont_save" or never started handle.
    bool Save(GameAnimaRecord& record) const;
    void Restore(const GameAnimaRecord& record);
    // Leaves the owner's list, which releases the list's reference.
    void Unlink();

    const nstd::string& Id() const { return mId; }
    bool Started() const { return mStarted; }
    bool AutoPlay() const { return mAutoPlay; }
    bool AutoDrop() const { return mAutoDrop; }
    bool DontSave() const { return mDontSave; }
    float PlayRate() const { return mPlayRate; }
    Ovek::AnimaControl& Control() const { return *mControl; }
    const boost::intrusive_ptr<Ovek::AnimaControl>& ControlPtr() const { return mControl; }
    const Ovek::AnimaContainerPtr& Container() const { return mContainer; }

private:
    GameAnima(const GameAnimaDesc& desc, boost::intrusive_ptr<Ovek::AnimaControl> control,
              Ovek::AnimaContainerPtr container, GameAnimaList& list);
    void MoveToEnd();

    boost::intrusive_ptr<Ovek::AnimaControl> mControl;
    Ovek::AnimaContainerPtr mContainer;  // empty for a shared ("!ref:") handle
    GameAnimaList* mList;
    nstd::string mId;
    float mPlayRate;
    bool mStarted = false;
    bool mAutoPlay;
    bool mAutoDrop;
    bool mDontSave;
};
