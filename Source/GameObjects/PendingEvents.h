// PendingEvents: the records a handler keeps until their delay has run out.
#pragma once

#include "tesk/core/vector.h"

#include <utility>

// A handler of a record with a "delay" field acts at once when the delay is 0 or less and
// otherwise keeps the record here; its owner's per-frame update counts the delays down
// and acts on each record that reaches 0 or less, in arrival order. The kept records
// are what the owner saves with its remaining delays, and takes back on restore.
template <class T>
class PendingEvents {
public:
    // True when the record is due at once (the caller acts on it); else it is kept.
    bool Arrive(const T& record)
    {
        if (record.delay <= 0.0f)
            return true;
        mItems.push_back(record);
        return false;
    }

    // Counts every delay down by dt (seconds), removes the records that are due, then
    // calls act(record) for each of them in arrival order. Records that act adds while it
    // runs wait for the next update.
    template <class Act>
    void Update(float dt, Act&& act)
    {
        tesk::vector<T> due;
        tesk::vector<T> waiting;
        for (T& record : mItems) {
            record.delay -= dt;
            if (record.delay <= 0.0f)
                due.push_back(std::move(record));
            else
                waiting.push_back(std::move(record));
        }
        mItems = std::move(waiting);
        for (T& record : due)
            act(record);
    }

    // The waiting records (saved with the owner's state; a restore puts them back).
    tesk::vector<T>& Items() { return mItems; }
    const tesk::vector<T>& Items() const { return mItems; }
    bool empty() const { return mItems.empty(); }
    void Clear() { mItems = tesk::vector<T>(); }

private:
    tesk::vector<T> mItems;
};
