// An alternate stack for the signal handlers of one thread.
#include "tesk/thread/SignalStack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace tesk::thread {

SignalStack::SignalStack()
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t guard = page > 0 ? size_t(page) : 4096;
    size_t bytes = kBytes;
#ifdef _SC_SIGSTKSZ
    const long least = sysconf(_SC_SIGSTKSZ);
    if (least > 0)
        bytes = std::max(bytes, size_t(least));
#endif
    bytes = (bytes + guard - 1) / guard * guard;
    void* memory = mmap(nullptr, bytes + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    // The stack grows down: its lowest page stays inaccessible.
    mprotect(memory, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + guard;
    stack.ss_size = bytes;
    if (sigaltstack(&stack, &mPrevious) != 0) {
        munmap(memory, bytes + guard);
        return;
    }
    mMemory = memory;
    mMapped = bytes + guard;
    mInstalled = true;
}

SignalStack::~SignalStack()
{
    if (!mInstalled)
        return;
    stack_t current{};
    // Only the thread that installed it has it; elsewhere the memory is left alone.
    if (sigaltstack(nullptr, &current) != 0 || current.ss_sp == nullptr ||
        static_cast<char*>(current.ss_sp) < static_cast<char*>(mMemory) ||
        static_cast<char*>(current.ss_sp) >= static_cast<char*>(mMemory) + mMapped)
        return;
    if ((current.ss_flags & SS_ONSTACK) != 0)
        return;
    sigaltstack(&mPrevious, nullptr);
    munmap(mMemory, mMapped);
}

} // namespace tesk::thread
