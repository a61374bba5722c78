// A recursive lock that counts the nested entries of its owner.
#include "tesk/thread/CriticalSection.h"

namespace tesk::thread {

void CriticalSection::Enter()
{
    mLock.lock();
    ++mDepth;
}

void CriticalSection::Leave()
{
    --mDepth;
    mLock.unlock();
}

} // namespace tesk::thread
