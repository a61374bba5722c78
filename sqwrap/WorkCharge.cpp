// The machine whose bound native runs on each thread, and the charges made to it.
#include "sqwrap/WorkCharge.h"

#include "sqwrap/ScriptNames.h"

#include <sqworkmeter.h>

namespace Sqwrap {

namespace {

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
    for (SQInteger left = ticks; left > 0; left -= sqwork::Meter::kPartTicks) {
        if (!ChargeRunningScriptGoesOn(left < sqwork::Meter::kPartTicks ? left : sqwork::Meter::kPartTicks))
            return false;
    }
    return true;
}

HSQUIRRELVM RunningNativeMachine()
{
    return tRunning;
}

RunningNative::RunningNative(HSQUIRRELVM vm) : mPrevious(tRunning)
{
    tRunning = vm;
}

RunningNative::~RunningNative()
{
    tRunning = mPrevious;
}

} // namespace Sqwrap
