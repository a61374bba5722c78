// Animation handles of game objects: play, stop, time, rate, saving and restoring.
#include "GameObjects/GameAnima.h"

#include "tesk/core/VfsIOArchive.h"
#include "Events/GameNames.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>

// Makes animation handles from their descriptions and passes play, stop, time and rate on to the
// control behind each. Create appends a handle to its owner's list, and Play and Restore move it
// to the end, so the list order follows use. Several handles may share one control, so each keeps
// its own rate and hands it over when it plays. Save fills a record that Restore reads back;
// Unlink takes the handle off the list.
void GameAnimaDesc::Load(VFS::IOArchive& ar)
{
    VFS::ReadNameAttr(ar, "id", tesk::kText, id);
    // A file that is not there is told where the object makes its animations, as the level is
    // read; "!ref:" names an earlier animation of the object.
    VFS::ReadNameAttr(ar, "path", tesk::kText, path);
    VFS::TryReadFloatAttr(ar, "play_rate", play_rate);
    VFS::TryReadBoolAttr(ar, "activate", activate);
    VFS::TryReadBoolAttr(ar, "dont_save", dont_save);
    VFS::TryReadBoolAttr(ar, "auto_play", auto_play);
    VFS::TryReadBoolAttr(ar, "auto_drop", auto_drop);
}

GameAnima::GameAnima(const GameAnimaDesc& desc, boost::intrusive_ptr<Ovek::AnimaControl> control,
                     Ovek::AnimaContainerPtr container, GameAnimaList& list)
    : mControl(std::move(control)), mContainer(std::move(container)), mList(&list), mId(desc.id),
      mPlayRate(mControl->rate() * desc.play_rate), mAutoPlay(desc.auto_play), mAutoDrop(desc.auto_drop),
      mDontSave(desc.dont_save)
{
}

GameAnima* GameAnima::Create(const GameAnimaDesc& desc, boost::intrusive_ptr<Ovek::AnimaControl> control,
                             Ovek::AnimaContainerPtr container, GameAnimaList& list)
{
    GameAnima* handle = new GameAnima(desc, std::move(control), std::move(container), list);
    list.push_back(GameAnimaPtr(handle));
    if (desc.activate) {
        handle->mControl->refresh();
        handle->mStarted = true;
    }
    if (desc.auto_play)
        handle->Play();
    return handle;
}

void GameAnima::MoveToEnd()
{
    if (mList == nullptr || mList->empty() || mList->back().get() == this)
        return;
    auto found = std::find_if(mList->begin(), mList->end(), [this](const GameAnimaPtr& h) { return h.get() == this; });
    if (found == mList->end())
        return;
    // This reference keeps the handle alive between the erase and the push.
    GameAnimaPtr keep = *found;
    mList->erase(found);
    mList->push_back(std::move(keep));
}

void GameAnima::Play()
{
    mControl->setRate(mPlayRate);
    mControl->play();
    MoveToEnd();
    mStarted = true;
}

void GameAnima::Stop()
{
    // mStarted stays set, so a stopped handle is still saved, with state 1.
    mControl->stop();
}

void GameAnima::SetTime(float t)
{
    mControl->setTime(t, false);
}

GameAnima* GameAnima::Refresh()
{
    if (mStarted)
        mControl->refresh();
    return this;
}

bool GameAnima::Save(GameAnimaRecord& record) const
{
    if (mDontSave || !mStarted)
        return false;
    record.id = mId;
    record.state = mControl->isPlaying() ? 2 : 1;
    record.time = mControl->time();
    record.play_rate = mControl->rate();
    return true;
}

void GameAnima::Restore(const GameAnimaRecord& record)
{
    if (record.state != 0) {
        SetTime(record.time);
        SetPlayRate(record.play_rate);
        // SetPlayRate only stores the rate for the next Play; the control needs it separately.
        mControl->setRate(record.play_rate);
        mControl->setPaused(record.state == 1);
        mStarted = true;
        mControl->refresh();
    }
    MoveToEnd();
}

void GameAnima::Unlink()
{
    GameAnimaList* list = mList;
    // Cleared first, so a second Unlink or a later MoveToEnd finds no list and returns.
    mList = nullptr;
    if (list == nullptr)
        return;
    auto found = std::find_if(list->begin(), list->end(), [this](const GameAnimaPtr& h) { return h.get() == this; });
    if (found != list->end())
        list->erase(found);  // may release this handle: nothing touches it afterwards
}
