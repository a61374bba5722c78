// A small program that installs the crash reporter and then faults as its argument says,
// for the tests that read the report it leaves in its working folder:
//   thread-fault     a write to a page without access, on a worker thread
//   thread-overflow  endless recursion on a worker thread
//   double-free      a block freed twice while a second thread runs (the C library then
//                    aborts with its heap lock held)
//   abort            abort() on the main thread
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tesk/_platform/CrashReporter.h"
#include "tesk/thread/TeskThread.h"

namespace {

class Worker : public tesk::thread::Thread {
public:
    explicit Worker(void (*body)()) : mBody(body) {}

protected:
    void Run() override { mBody(); }

private:
    void (*mBody)();
};

[[noreturn]] void WriteToAPageWithoutAccess()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    std::abort();
}

// Deeper than any stack: the depth is never reached.
int Recurse(long depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == 1L << 40)
        return 0;
    return Recurse(depth + 1) + frame[0];
}

void RecurseForever()
{
    Recurse(0);
}

std::atomic<bool> gRunning{false};

void RunUntilTheEnd()
{
    gRunning = true;
    for (;;)
        tesk::thread::Sleep(5);
}

void FreeTwice()
{
    // Too large for the per-thread caches, so the second free finds the heap's own lists;
    // the guard block keeps the first from merging into the heap's top.
    void* volatile block = std::malloc(4000);
    void* volatile guard = std::malloc(4000);
    std::free(block);
    std::free(block);
    std::free(guard);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    tesk::crash::ApplicationHooks hooks;
    hooks.state = [](const char*& title, int& windowed) {
        title = "Probe";
        windowed = 1;
        return true;
    };
    tesk::crash::SetApplicationHooks(hooks);
    tesk::crash::FilterInstaller reporter;
    const char* what = argv[1];
    if (std::strcmp(what, "thread-fault") == 0 || std::strcmp(what, "thread-overflow") == 0) {
        Worker worker(what[7] == 'f' ? WriteToAPageWithoutAccess : RecurseForever);
        worker.Start();
        worker.Join();
    } else if (std::strcmp(what, "double-free") == 0) {
        Worker other(RunUntilTheEnd);
        other.Start();
        while (!gRunning)
            tesk::thread::Sleep(1);
        FreeTwice();
    } else if (std::strcmp(what, "abort") == 0) {
        std::abort();
    }
    return 3;  // no fault happened
}
