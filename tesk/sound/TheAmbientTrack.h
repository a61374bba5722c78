// Ovek::TheAmbientTrack: the ambient track that schedules and plays its entries.
#pragma once

#include "tesk/core/DLinked.h"
#include "tesk/sound/AmbientTrack.h"

namespace VFS {
class IOArchive;
}

namespace Ovek {

class TheAmbientTrack : public AmbientTrack, public DLinked<TheAmbientTrack> {
public:
    struct ScheduleItem {
        int entry = 0;
        float remaining = 0.0f;  // seconds
    };

    // Delay given to entries without a sound; it never counts down.
    static constexpr float kNeverDelay = 666.0f;

    explicit TheAmbientTrack(const nstd::string& name);
    ~TheAmbientTrack() override;

    void Reset() override;
    void Update(float elapsedSeconds, float masterLevel) override;
    bool StopOneSound() override;
    void Accept(Visitor& visitor) override;

    // Reads section "AmbientTrack"; the entries' folder is taken below fileFolder.
    // False when the archive holds no "AmbientTrack" element.
    bool Load(VFS::IOArchive& archive, const tesk::vfs::Path& fileFolder);
    // Resets, then gets the sound of every entry that has none.
    void FetchSounds();
    // Drops every entry (the list's destruction).
    void ClearEntries();

    const tesk::vector<PlayingItem>& Playing() const { return mPlaying; }
    const tesk::vector<ScheduleItem>& Schedule() const { return mSchedule; }
    int WaitingCount() const { return mWaiting; }

private:
    void ScheduleEntry(int entry);
    void UpdatePlaying(float level);
    void CountDown(float elapsedSeconds);
    void StartReadySounds(float level);

    tesk::vector<PlayingItem> mPlaying;
    // [0, mWaiting): waiting items, longest first; the rest: ready items in no order.
    tesk::vector<ScheduleItem> mSchedule;
    int mWaiting = 0;
    int mScheduledEntries = 0;
};

} // namespace Ovek
