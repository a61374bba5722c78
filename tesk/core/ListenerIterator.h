// tesk::ListenerIterator: a walk over a listener ring that stays valid while listeners come and go.
#pragma once

#include "tesk/core/ListenerBase.h"

namespace tesk {

// Two sentinels ride in the ring: A marks where the walk ends, B runs forward as the
// cursor. Visited listeners sit between A and B; sentinels of other walks are stepped over.
class ListenerIterator {
public:
    explicit ListenerIterator(ListenerBase* first) noexcept;
    ListenerIterator(const ListenerIterator&) = delete;
    ListenerIterator& operator=(const ListenerIterator&) = delete;
    ~ListenerIterator() = default;

    ListenerBase* Current() const noexcept { return mCurrent; }
    void Next() noexcept;

private:
    ListenerBase mEnd;
    ListenerBase mCursor;
    ListenerBase* mCurrent;
};

} // namespace tesk
