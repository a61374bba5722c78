// The beat of the process's clock, which lets the VM see time pass at the cost of one load.
#include "sqstate.h"
#include <pthread.h>
#include <mutex>
#include <system_error>
#include <thread>

std::atomic<uint32_t> g_sqclockbeat{0};

namespace {

std::atomic<bool> g_beatrunning{false};

}  // namespace

bool SQStartClockBeat() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      // Detached: it holds nothing, and the process's end takes it down wherever it sleeps.
      std::thread([] {
        for (;;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(kSQClockBeatMs));
          g_sqclockbeat.fetch_add(1, std::memory_order_relaxed);
        }
      }).detach();
      g_beatrunning.store(true, std::memory_order_relaxed);
      // A child made by fork has no such thread: its VMs look at the end of every slice.
      pthread_atfork(nullptr, nullptr, [] { g_beatrunning.store(false, std::memory_order_relaxed); });
    } catch (const std::system_error &) {
      // No thread to be had: the VM looks at the clock at the end of every slice only.
    }
  });
  return SQClockBeatRunning();
}

bool SQClockBeatRunning() { return g_beatrunning.load(std::memory_order_relaxed); }
