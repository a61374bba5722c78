// The machine whose bound native runs on each thread, and the charges made to it.
#include "sqwrap/WorkCharge.h"

#include "sqwrap/ScriptNames.h"
#include "sqwrap/VM.h"

#include <sqworkmeter.h>

namespace Sqwrap {

namespace {

// Held per thread, so a native charges only the machine running on its own thread; null while no
// bound native runs there.
thread_local HSQUIRRELVM tRunning = nullptr;

} // namespace

void ChargeRunningScript(SQInteger ticks)
{
    // A charge past the budget sets the machine's error and leaves the stop to the native's return.
    if (tRunning != nullptr && ticks > 0)
        (void)sq_chargework(tRunning, ticks);
}

bool ChargeRunningScriptGoesOn(SQInteger ticks)
{
    return tRunning == nullptr || ticks <= 0 || SQ_SUCCEEDED(sq_chargework(tRunning, ticks));
}

bool ChargeRunningScriptInParts(SQInteger ticks)
{
    // The last part may be smaller than kPartTicks: two full parts and 5 ticks are charged as
    // full, full, 5. Zero or negative ticks charge nothing and give true.
    for (SQInteger left = ticks; left > 0; left -= sqwork::Meter::kPartTicks) {
        if (!ChargeRunningScriptGoesOn(left < sqwork::Meter::kPartTicks ? left : sqwork::Meter::kPartTicks))
            return false;
    }
    return true;
}

ScriptMemoryHold::ScriptMemoryHold(ScriptMemoryHold&& other) noexcept
    : mMachine(std::move(other.mMachine)), mAccount(other.mAccount), mBytes(other.mBytes)
{
    // The emptied source has nothing to give back when it is destroyed, so the bytes are not
    // returned twice.
    other.mAccount = nullptr;
    other.mBytes = 0;
}

ScriptMemoryHold& ScriptMemoryHold::operator=(ScriptMemoryHold&& other) noexcept
{
    if (this != &other) {
        // Gives back this hold's own count before its fields are overwritten; the self check above
        // keeps a self-assignment from dropping it.
        Release();
        mMachine = std::move(other.mMachine);
        mAccount = other.mAccount;
        mBytes = other.mBytes;
        other.mAccount = nullptr;
        other.mBytes = 0;
    }
    return *this;
}

bool ScriptMemoryHold::Take(uint64_t bytes)
{
    VM* host = VM::FromHandle(tRunning);
    if (host == nullptr || bytes == 0)
        return true;
    HSQMEMORYACCOUNT account = sq_getmemoryaccount(tRunning);
    // One hold counts against one machine.
    if (mAccount != nullptr && mAccount != account)
        Release();
    // The fields below change only once the account accepts the bytes.
    if (!sq_takememoryuncharged(account, SQUnsignedInteger(bytes)))
        return false;
    if (mAccount == nullptr)
        mMachine = host->OpenToken();
    mAccount = account;
    // Takes add up: 100 and then 50 leave 150, given back together.
    mBytes += bytes;
    return true;
}

void ScriptMemoryHold::Release()
{
    // An expired token means the machine has closed, so its account is not touched.
    if (mAccount != nullptr && mBytes != 0 && !mMachine.expired())
        sq_givememory(mAccount, SQUnsignedInteger(mBytes));
    mMachine.reset();
    mAccount = nullptr;
    mBytes = 0;
}

HSQUIRRELVM RunningNativeMachine()
{
    return tRunning;
}

// Keeps the previous machine so that calls nest: a native of A that runs a script of B sets A, B,
// then A again. Instances must end in reverse order on the thread that made them.
RunningNative::RunningNative(HSQUIRRELVM vm) : mPrevious(tRunning)
{
    tRunning = vm;
}

RunningNative::~RunningNative()
{
    tRunning = mPrevious;
}

} // namespace Sqwrap
