// What the engine's natives charge to the budget of the script that calls them, for the work the
// interpreter does not see: the call itself, calls on the host's file system and the bytes they
// move, the objects a native walks.
#pragma once

#include <squirrel.h>

#include <cstdint>
#include <memory>

namespace Sqwrap {

// Every call of a bound native: its arguments checked and converted, its result pushed (as long
// as some thirty ticks inside the interpreter).
inline constexpr SQInteger kBoundCallTicks = 32;

// The ticks of `calls` calls on the host's file system that read or write `bytes` bytes.
constexpr SQInteger FileWorkTicks(uint64_t calls, uint64_t bytes = 0)
{
    constexpr uint64_t most = uint64_t(1) << 60;
    const uint64_t ticks = calls * SQ_WORK_TICKS_PER_FILE_CALL + bytes / SQ_WORK_BYTES_PER_TICK;
    return SQInteger(ticks < most ? ticks : most);
}

// The log's file is written through a buffer that goes to the system each time this many bytes
// have gathered in it.
inline constexpr uint64_t kLogBufferBytes = 4096;

// The ticks of `bytes` a script has written to the log: a write on the system for every buffer
// they fill, and one more for a report flushed to the file at once (a box's), besides their bytes.
constexpr SQInteger LogWriteTicks(uint64_t bytes, bool flushed)
{
    return FileWorkTicks(bytes / kLogBufferBytes + (flushed ? 1 : 0), bytes);
}

// Charges the script whose bound native runs on this thread (nothing when none does). Past its
// budget the script stops as the native returns, told at the script's line that called it; what
// the native does stands, and what it gives is not seen.
void ChargeRunningScript(SQInteger ticks);

// The same for a native that charges as it goes: false when the script must stop (past its
// budget, its deadline or cancelled), so that the native ends its work there.
bool ChargeRunningScriptGoesOn(SQInteger ticks);

// The same for work a native is about to do in one piece that cannot be cut (a library call over
// a long text): charged a part at a time before it, so that a budget smaller than it stops the
// script within a part, before the work; false then, and the native does not do it.
bool ChargeRunningScriptInParts(SQInteger ticks);

// Memory a native keeps for the script whose bound native runs on this thread, outside the
// machine's objects (a level's decoded pictures the script drew): counted against the machine's
// memory bound while the hold lives, given back when it ends (to the machine that counted it, if
// it is still open). Its making is charged where it is made, not here.
class ScriptMemoryHold
{
public:
    ScriptMemoryHold() = default;
    ~ScriptMemoryHold() { Release(); }
    ScriptMemoryHold(ScriptMemoryHold&& other) noexcept;
    ScriptMemoryHold& operator=(ScriptMemoryHold&& other) noexcept;
    ScriptMemoryHold(const ScriptMemoryHold&) = delete;
    ScriptMemoryHold& operator=(const ScriptMemoryHold&) = delete;

    // Counts `bytes` more: false, counting nothing, where the bound refuses them to a script.
    // Without a running script's native nothing is counted (true).
    bool Take(uint64_t bytes);
    // Gives back what the hold counts.
    void Release();
    uint64_t Bytes() const { return mBytes; }

private:
    std::weak_ptr<const void> mMachine;
    HSQMEMORYACCOUNT mAccount = nullptr;
    uint64_t mBytes = 0;
};

// While it lives, the machine `vm` is the one whose bound native runs on this thread (the
// dispatcher of bound natives holds one; a script the native calls holds its own).
class RunningNative
{
public:
    explicit RunningNative(HSQUIRRELVM vm);
    ~RunningNative();
    RunningNative(const RunningNative&) = delete;
    RunningNative& operator=(const RunningNative&) = delete;

private:
    HSQUIRRELVM mPrevious;
};

} // namespace Sqwrap
