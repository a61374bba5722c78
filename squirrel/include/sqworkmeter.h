/* Charging a native's work to the running call as the work goes (C++ only). */
#ifndef SQWORKMETER_H
#define SQWORKMETER_H

#include <cstddef>
#include <cstdint>

#include "squirrel.h"

namespace sqwork {

/* A loop's work, charged to the running call in parts: the loop tells the bytes it dealt with
   one at a time (Bytes), the bytes it moved or compared in one block (Bulk), the elements it
   visited (Elements), the values it moved without a call (Moved), the bytes it wrote a few at a
   time (Made) or plain ticks (Ticks), at the
   rates of squirrel.h, and every kPartTicks
   ticks' worth is charged with sq_chargeworkpart, which also charges the pages the thread took
   afresh meanwhile and looks at the cancel flag, the deadline and the budget. So the budget
   stops a long loop within one part of its work and the pages that part took, and the deadline
   or a cancel within one part of the moment they come (a part is some tens of microseconds of
   work). What is left when the loop ends is charged by Finish (its pages at the slice's end:
   the system is not asked for a few ticks). Each call gives false when the call must stop (the
   error set; the native returns SQ_ERROR). */
class Meter {
public:
    static constexpr SQInteger kPartTicks = 4096;
    /* The meter counts in bytes moved in one block, the smallest share of a tick. */
    static constexpr uint64_t kUnitsPerTick = SQ_WORK_BULK_BYTES_PER_TICK;

    explicit Meter(HSQUIRRELVM v) : v_(v) {}

    bool Bulk(size_t n) { return Add(n); }
    bool Bytes(size_t n) { return Add(n * (kUnitsPerTick / SQ_WORK_BYTE_STEPS_PER_TICK)); }
    bool Elements(size_t n) { return Add(n * (kUnitsPerTick / SQ_WORK_ELEMENTS_PER_TICK)); }
    bool Moved(size_t n) { return Add(n * (kUnitsPerTick / SQ_WORK_MOVED_ELEMENTS_PER_TICK)); }
    /* Bytes written a few at a time from a table or a small block, at the rate of memory made. */
    bool Made(size_t n) { return Add(n * (kUnitsPerTick / SQ_WORK_BYTES_PER_TICK)); }
    bool Ticks(SQInteger n) { return Add(static_cast<size_t>(n > 0 ? n : 0) * kUnitsPerTick); }
    /* Charges what is pending: at the loop's end, or before the native calls back or waits. */
    bool Finish() { return Charge(false); }

private:
    bool Add(uint64_t units) {
        pending_ += units;
        return pending_ < kUnitsPerTick * kPartTicks || Charge(true);
    }
    bool Charge(bool part) {
        const SQInteger ticks = static_cast<SQInteger>(pending_ / kUnitsPerTick);
        pending_ -= static_cast<uint64_t>(ticks) * kUnitsPerTick;
        const SQRESULT charged = part ? sq_chargeworkpart(v_, ticks) : sq_chargework(v_, ticks);
        return SQ_SUCCEEDED(charged);
    }

    HSQUIRRELVM v_;
    uint64_t pending_ = 0;
};

/* The most of one kind of unit a loop should do between two calls of its meter: one part. */
constexpr size_t PartOf(SQInteger unitsPerTick) { return static_cast<size_t>(Meter::kPartTicks * unitsPerTick); }

/* Runs body(from, to) over [0, n) in parts of one meter's part (unitsPerTick of the loop's index
   to a tick: SQ_WORK_BYTE_STEPS_PER_TICK, SQ_WORK_BULK_BYTES_PER_TICK, SQ_WORK_ELEMENTS_PER_TICK
   or SQ_WORK_MOVED_ELEMENTS_PER_TICK),
   charging each as it ends (a whole part with the pages it took, as the meter does): false, once
   the call must stop, without the parts after. The body gives false to stop on its own (an
   error it set). */
template <class Body>
bool InParts(HSQUIRRELVM v, size_t n, SQInteger unitsPerTick, Body &&body) {
    const size_t part = PartOf(unitsPerTick);
    for (size_t from = 0; from < n;) {
        const size_t to = n - from > part ? from + part : n;
        if (!body(from, to)) return false;
        const SQInteger ticks = static_cast<SQInteger>((to - from) / static_cast<size_t>(unitsPerTick));
        const SQRESULT charged = to - from == part ? sq_chargeworkpart(v, ticks) : sq_chargework(v, ticks);
        if (SQ_FAILED(charged)) return false;
        from = to;
    }
    return true;
}

}  // namespace sqwork

#endif
