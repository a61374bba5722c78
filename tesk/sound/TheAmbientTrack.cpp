// Ovek::TheAmbientTrack: the ambient track that schedules and plays its entries.
#include "tesk/sound/TheAmbientTrack.h"

#include <algorithm>

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Random.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace Ovek {
namespace {

using tesk::mem::SharedHandle;

// Loads an ambient track's entries and plays them after random delays. An entry with a sound waits
// in the front part of mSchedule, becomes ready when its delay runs out, moves to mPlaying when
// started, and is scheduled again once its sound ends. Update drives this cycle, while Reset
// empties both lists. Both hold indices into mEntries, so entries must not be removed while the
// lists are in use. Load comes before FetchSounds, which needs the entries and their folder.
void ReadRange(VFS::IOArchive& archive, const char* name, float& min, float& max, float defaultValue)
{
    TVector2<float> range;
    range.x = range.y = defaultValue;
    // The range is also passed as its own default, so with no attribute both ends equal
    // defaultValue.
    VFS::SerializeAttr(archive, name, range, range);
    min = range.x;
    max = range.y;
}

void ReadEntry(VFS::IOArchive& archive, AmbientTrack::Entry& entry)
{
    entry.line = archive.Line();
    // The track's list tells a sound that names nothing when it reads the track.
    VFS::ReadLoadedNameAttr(archive, "path", tesk::names::kSound, entry.path);
    ReadRange(archive, "volume", entry.volumeMin, entry.volumeMax, 1.0f);
    ReadRange(archive, "pan", entry.panMin, entry.panMax, 0.0f);
    ReadRange(archive, "interval", entry.intervalMin, entry.intervalMax, 0.0f);
    ReadRange(archive, "pitch", entry.pitchMin, entry.pitchMax, 0.0f);
}

} // namespace

TheAmbientTrack::TheAmbientTrack(const nstd::string& name)
{
    mName = name;
}

// In a destructor the virtual call resolves to this class's Reset, which stops the playing sounds
// and releases their handles.
TheAmbientTrack::~TheAmbientTrack()
{
    Reset();
}

bool TheAmbientTrack::Load(VFS::IOArchive& archive, const tesk::vfs::Path& fileFolder)
{
    mFolder = fileFolder;
    const bool entered = archive.enterSection("AmbientTrack");
    if (entered) {
        VFS::SerializeAttr(archive, "maxSounds", mMaxSounds, kDefaultMaxSounds);
        // The folder of the track's sounds, read next, is checked with them.
        const tesk::DeclareRead folderKind(tesk::names::kFile);
        nstd::string folder;
        VFS::SerializeAttr(archive, "path", folder, nstd::string());
        // Refused, the sounds are looked for beside the track; told where it is named.
        if (!folder.empty() && !tesk::vfs::ContainedJoin(fileFolder, folder, mFolder)) {
            mFolder = fileFolder;
            tesk::ReportNamesNothing(archive.File().c_str(), archive.Line(), "sound folder", folder.c_str(),
                                     "(the path leaves the track's folder)");
        }
        const int count = VFS::CountSections(archive, "Ambient");
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge size.
        mEntries.Resize(size_t(std::max(count, 0)));
        for (Entry& entry : mEntries) {
            if (archive.enterSection("Ambient"))
                ReadEntry(archive, entry);
            archive.leaveSection();
        }
    }
    archive.leaveSection();
    return entered;
}

// Resetting first means playback starts over with the fetched sounds, and entries scheduled
// earlier without one get a real delay. A refused path leaves its entry silent.
void TheAmbientTrack::FetchSounds()
{
    Reset();
    for (Entry& entry : mEntries) {
        if (entry.sound)
            continue;
        tesk::vfs::Path joined;
        if (!tesk::vfs::ContainedJoin(mFolder, entry.path, joined)) {
            TESK_LOG << "ambient track " << mName << ": sound path refused: " << entry.path << '\n';
            continue;
        }
        entry.sound = tesk::sound::Sound::Get(nstd::string(joined.c_str()), tesk::sound::kEffect);
    }
}

void TheAmbientTrack::ClearEntries()
{
    mEntries.clear();
    mScheduledEntries = 0;
}

void TheAmbientTrack::Reset()
{
    for (PlayingItem& item : mPlaying)
        tesk::sound::StopAndReleaseHandle(item.handle);
    mPlaying.clear();
    mSchedule.clear();
    mWaiting = 0;
    // Makes the next active Update schedule every entry afresh.
    mScheduledEntries = 0;
    AmbientTrack::Reset();
}

// Draws a delay and inserts the entry into the waiting part, longest first. With waiting delays 9,
// 4 and ready items R1, R2, a delay of 6 gives pos 1: R1 is copied to the end, 4 shifts right, and
// the result is 9, 6, 4, R2, R1 with mWaiting at 3.
void TheAmbientTrack::ScheduleEntry(int entry)
{
    const Entry& record = mEntries[size_t(entry)];
    const float delay = record.sound ? tesk::RandomFloat(record.intervalMin, record.intervalMax) : kNeverDelay;
    int pos = 0;
    while (pos < mWaiting && mSchedule[size_t(pos)].remaining >= delay)
        ++pos;
    // The first ready item moves to the end to make room at the end of the waiting part.
    mSchedule.push_back(size_t(mWaiting) < mSchedule.size() ? mSchedule[size_t(mWaiting)] : ScheduleItem{});
    for (int k = mWaiting; k > pos; --k)
        mSchedule[size_t(k)] = mSchedule[size_t(k - 1)];
    mSchedule[size_t(pos)] = ScheduleItem{entry, delay};
    ++mWaiting;
}

void TheAmbientTrack::UpdatePlaying(float level)
{
    for (size_t i = 0; i < mPlaying.size();) {
        PlayingItem& item = mPlaying[i];
        auto* instance = SharedHandle::LockAs<tesk::sound::SoundInstance>(item.handle);
        const bool playing = instance && instance->IsChannelPlaying();
        if (playing)
            instance->mVolume = std::clamp(item.factor * level, 0.0f, 1.0f);
        // Gives back the reference taken by LockAs; the handle in mPlaying keeps its own until
        // StopAndReleaseHandle.
        if (instance)
            SharedHandle::Release(item.handle);
        if (playing) {
            ++i;
            continue;
        }
        tesk::sound::StopAndReleaseHandle(item.handle);
        ScheduleEntry(item.entry);
        // The last item fills the gap and i stays put, so the moved item is checked next. The
        // reference item is still valid here because ScheduleEntry changes only mSchedule.
        item = mPlaying.back();
        mPlaying.pop_back();
    }
}

void TheAmbientTrack::CountDown(float elapsedSeconds)
{
    for (int i = 0; i < mWaiting; ++i) {
        ScheduleItem& item = mSchedule[size_t(i)];
        if (mEntries[size_t(item.entry)].sound)
            item.remaining -= elapsedSeconds;
    }
    // The shortest delays sit at the end of the waiting part, so lowering mWaiting turns them into
    // ready items without moving anything. Delays 5, 1 after 2 seconds are 3, -1, and mWaiting
    // drops from 2 to 1.
    while (mWaiting > 0 && mSchedule[size_t(mWaiting - 1)].remaining <= 0.0f)
        --mWaiting;
}

// Fills free places up to mMaxSounds with randomly picked ready entries; a limit of 0 or less
// starts none.
void TheAmbientTrack::StartReadySounds(float level)
{
    while (mSchedule.size() > size_t(mWaiting) && mPlaying.size() < size_t(std::max(mMaxSounds, 0))) {
        const size_t ready = mSchedule.size() - size_t(mWaiting);
        const size_t pick = size_t(mWaiting) + size_t(tesk::RandomNext()) % ready;
        // Order among ready items does not matter, so the pick is swapped to the back, where
        // pop_back removes it cheaply.
        std::swap(mSchedule[pick], mSchedule.back());
        const Entry& entry = mEntries[size_t(mSchedule.back().entry)];
        tesk::sound::SoundInstance* instance = entry.sound ? entry.sound->NewInstance() : nullptr;
        // The item has not been popped yet, so it stays ready for a later Update.
        if (!instance)
            return;
        PlayingItem item;
        item.entry = mSchedule.back().entry;
        mSchedule.pop_back();
        // The factor is drawn once per start and kept, so UpdatePlaying can follow level changes
        // without altering the sound's relative loudness.
        item.factor = tesk::RandomFloat(entry.volumeMin, entry.volumeMax);
        item.handle = instance->Handle();
        // mPlaying keeps a weak reference of its own, since the instance reference is released at
        // the end of this pass.
        SharedHandle::AddWeak(item.handle);
        mPlaying.push_back(item);
        instance->mPan = tesk::RandomFloat(entry.panMin, entry.panMax);
        instance->mVolume = item.factor * level;
        instance->SetPitch(tesk::RandomFloat(entry.pitchMin, entry.pitchMax));
        instance->Play(0.0f, entry.intervalMax <= 0.0f);
        tesk::sound::ReleaseInstanceRef(instance);
    }
}

void TheAmbientTrack::Update(float elapsedSeconds, float masterLevel)
{
    if ((mState & kPaused) || (IsStopped() && !IsFading()))
        return;
    UpdateLevel(elapsedSeconds);
    if (IsStopped() && !IsFading())
        return;  // the fade-out ended and reset the track
    while (mScheduledEntries < int(mEntries.size()))
        ScheduleEntry(mScheduledEntries++);
    const float level = mLevel * masterLevel;
    UpdatePlaying(level);
    // During a fade-out the playing sounds still follow the level, but delays stand still and
    // nothing new starts.
    if (IsStopped())
        return;
    CountDown(elapsedSeconds);
    StartReadySounds(level);
}

// Stops the last item in mPlaying and schedules its entry with a new delay; false means nothing
// was playing.
bool TheAmbientTrack::StopOneSound()
{
    if (mPlaying.empty())
        return false;
    PlayingItem item = mPlaying.back();
    mPlaying.pop_back();
    tesk::sound::StopAndReleaseHandle(item.handle);
    ScheduleEntry(item.entry);
    return true;
}

void TheAmbientTrack::Accept(Visitor& visitor)
{
    visitor.VisitTrack(*this);
    for (const PlayingItem& item : mPlaying)
        visitor.VisitPlaying(*this, mEntries[size_t(item.entry)], item);
    // Going backwards visits the ready items first, then the waiting ones from the end of their
    // longest-first order.
    for (size_t i = mSchedule.size(); i-- > 0;)
        visitor.VisitScheduled(*this, mEntries[size_t(mSchedule[i].entry)], mSchedule[i].remaining);
}

} // namespace Ovek
