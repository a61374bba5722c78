// The millisecond clock: time since program start, real or virtual.
#include "tesk/thread/MsTimer.h"

#include <atomic>
#include <chrono>

namespace tesk {
namespace {

// Reads the steady clock less a start value recorded once, or an atomic counter while the virtual
// flag is set. Switching between the two can make the time jump. Holds are only counted here:
// advancing does not check them, so whoever moves the clock must ask first.
uint32_t SteadyMs32()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

// Recorded on first use; the initialiser below makes that first use program start.
uint32_t StartMs()
{
    static const uint32_t start = SteadyMs32();
    return start;
}

[[maybe_unused]] const uint32_t gStartRecorded = StartMs();

std::atomic<bool> gVirtual{false};
std::atomic<uint32_t> gVirtualNow{0};
std::atomic<int> gHolds{0};

} // namespace

uint32_t MsTimer::Now()
{
    if (gVirtual.load(std::memory_order_acquire))
        return gVirtualNow.load(std::memory_order_acquire);
    // Unsigned subtraction stays right when the truncated steady count has wrapped: 5 - 4294967290
    // gives 11.
    return SteadyMs32() - StartMs();
}

void MsTimer::UseVirtualClock(uint32_t startMs)
{
    // Stored before the flag, so a reader that sees the flag set cannot read a value older than
    // this start.
    gVirtualNow.store(startMs, std::memory_order_release);
    gVirtual.store(true, std::memory_order_release);
}

void MsTimer::AdvanceVirtualClock(uint32_t ms)
{
    gVirtualNow.fetch_add(ms, std::memory_order_acq_rel);
}

void MsTimer::UseRealClock()
{
    gVirtual.store(false, std::memory_order_release);
}

bool MsTimer::IsVirtual()
{
    return gVirtual.load(std::memory_order_acquire);
}

void MsTimer::HoldVirtualClock()
{
    gHolds.fetch_add(1, std::memory_order_acq_rel);
}

void MsTimer::ReleaseVirtualClock()
{
    gHolds.fetch_sub(1, std::memory_order_acq_rel);
}

bool MsTimer::VirtualClockHeld()
{
    return gHolds.load(std::memory_order_acquire) > 0;
}

uint32_t TimeMs()
{
    return MsTimer::Now();
}

} // namespace tesk

namespace Ovek {

int GetTimeMs()
{
    // Readings from 2^31 ms on, about 24.8 days, come out negative.
    return static_cast<int>(tesk::TimeMs());
}

} // namespace Ovek
