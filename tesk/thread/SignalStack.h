// An alternate stack for the signal handlers of one thread.
#pragma once

#include <signal.h>

#include <cstddef>

namespace tesk::thread {

// Gives the calling thread a stack of its own for signal handlers, so the crash reporter
// still runs when the thread's stack is exhausted; the previous one returns when this is
// destroyed on the same thread. Every worker the engine starts holds one while it runs.
class SignalStack {
public:
    // Bytes of the stack, above a guard page that catches an overflow of the handler itself.
    static constexpr size_t kBytes = 128 * 1024;

    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    // False when the memory could not be had; the thread then keeps what it had.
    bool Installed() const { return mInstalled; }

private:
    void* mMemory = nullptr;
    size_t mMapped = 0;
    bool mInstalled = false;
    stack_t mPrevious{};
};

} // namespace tesk::thread
