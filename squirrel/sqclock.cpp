// The beat of the process's clock, which lets the VM see time pass at the cost of one load.
#include "sqstate.h"
#include <pthread.h>
#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

std::atomic<uint32_t> g_sqclockbeat{0};

namespace {

std::atomic<bool> g_beatrunning{false};

// The states the beat runs the ticks out of, under their lock. A state leaves the list as it
// closes, before its ticks go, and the beat holds the lock while it touches them. Neither is
// ever destroyed: the beat's thread runs on while the process's statics are destroyed at its
// end, and so may a state that closes then (a static VM).
std::mutex &BeatenLock() {
  static std::mutex *m = new std::mutex;
  return *m;
}
std::vector<SQSharedState *> &Beaten() {
  static auto *states = new std::vector<SQSharedState *>;
  return *states;
}

}  // namespace

bool SQStartClockBeat() {
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      // Detached: it holds nothing between beats, and the process's end takes it down
      // wherever it sleeps.
      std::thread([] {
        for (;;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(kSQClockBeatMs));
          g_sqclockbeat.fetch_add(1, std::memory_order_relaxed);
          std::lock_guard<std::mutex> lock(BeatenLock());
          for (SQSharedState *ss : Beaten()) ss->_ticks.Beat();
        }
      }).detach();
      g_beatrunning.store(true, std::memory_order_relaxed);
      // A child made by fork has no such thread: its VMs look at the end of every slice. The
      // lock is held across the fork, so that the child's copy of it is free.
      pthread_atfork([] { BeatenLock().lock(); }, [] { BeatenLock().unlock(); },
                     [] {
                       BeatenLock().unlock();
                       g_beatrunning.store(false, std::memory_order_relaxed);
                     });
    } catch (const std::system_error &) {
      // No thread to be had: the VM looks at the clock at the end of every slice only.
    }
  });
  return SQClockBeatRunning();
}

bool SQClockBeatRunning() { return g_beatrunning.load(std::memory_order_relaxed); }

void SQBeatState(SQSharedState *ss) {
  if (ss->_beaten) return;
  SQStartClockBeat();
  std::lock_guard<std::mutex> lock(BeatenLock());
  Beaten().push_back(ss);
  ss->_beaten = true;
}

void SQUnbeatState(SQSharedState *ss) {
  if (!ss->_beaten) return;
  std::lock_guard<std::mutex> lock(BeatenLock());
  auto &states = Beaten();
  states.erase(std::remove(states.begin(), states.end(), ss), states.end());
  ss->_beaten = false;
}
