// Base of every source mounted into the virtual file system, and its entry record.
#include "tesk/core/Pak.h"

namespace tesk::vfs {

Pak::Pak(const nstd::string& name, uint32_t requiredMask, uint32_t excludedMask, Pak* next)
    : mName(name), mNext(next), mRequiredMask(requiredMask), mExcludedMask(excludedMask)
{}

Pak::~Pak() = default;

}  // namespace tesk::vfs
