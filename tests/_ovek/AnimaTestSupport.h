// Shared test helpers for animations: a virtual animation clock, a recording listener and a
// float animation that gives its control's shown time.
#pragma once

#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/AnimaOf.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <vector>

// Sets the animation clock from a virtual millisecond clock that starts at 1000.
class VirtualAnimaClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::MsTimer::UseVirtualClock(1000);
        Ovek::UpdateAnimaClock();
    }
    void TearDown() override { tesk::MsTimer::UseRealClock(); }

    static void NextFrame(uint32_t ms = 20)
    {
        tesk::MsTimer::AdvanceVirtualClock(ms);
        Ovek::UpdateAnimaClock();
    }
};

class EventLog : public Ovek::Subscriber<Ovek::AnimaEvent> {
public:
    explicit EventLog(Ovek::AnimaControl& control) { control.Subscribe(this); }
    void OnEvent(Ovek::AnimaEvent& event) override { kinds.push_back(event.kind); }
    std::vector<int> kinds;
};

// Gives the shown time of its control plus an offset, so tests can tell animations apart.
class TimeAnima : public Ovek::AnimaOf<float> {
public:
    explicit TimeAnima(float offset = 0) : mOffset(offset) {}
    void getValue(float* target) override { *target = control()->shownTime() + mOffset; }
    bool load(VFS::IOArchive&) override { return true; }

private:
    float mOffset;
};
