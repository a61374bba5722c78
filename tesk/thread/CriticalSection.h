// A recursive lock that counts the nested entries of its owner.
#pragma once

#include <cstdint>
#include <mutex>

namespace tesk::thread {

// May be entered again by the thread that holds it; each Enter needs its Leave.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();
    // Nested entries of the owning thread; meaningful to that thread only.
    int32_t GetDepth() const { return mDepth; }

private:
    int32_t mDepth = 0;
    std::recursive_mutex mLock;
};

} // namespace tesk::thread
