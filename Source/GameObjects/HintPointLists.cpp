// Filtering and merging lists of hint points.
#include "GameObjects/HintPointLists.h"

#include <algorithm>

// Works on lists of hint points in place: one function cuts a list down to its highest priority,
// the other brings a kept list up to date with a fresh search, matching points by name. Null
// entries are tolerated in the input and dropped.
void FilterTopPriorityHintPoints(HintPointList& points)
{
    int32_t highest = 0;
    for (const HintPointPtr& point : points)
        if (point)
            highest = std::max(highest, point->GetPriority());
    HintPointList kept;
    for (const HintPointPtr& point : points)
        if (point && point->GetPriority() >= highest)
            kept.push_back(point);
    points.swap(kept);
}

void MergeHintPoints(const HintPointList& fresh, HintPointList& kept)
{
    auto named = [&](const nstd::string& name) {
        return std::any_of(fresh.begin(), fresh.end(), [&](const HintPointPtr& p) { return p && p->name == name; });
    };
    // Swap-with-last removal: the order of the survivors may change.
    for (size_t i = 0; i < kept.size();) {
        if (kept[i] && named(kept[i]->name)) {
            ++i;
            continue;
        }
        // The index stays put, since the point moved here from the end has not been checked yet.
        kept[i] = kept.back();
        kept.pop_back();
    }
    for (const HintPointPtr& point : fresh) {
        if (!point)
            continue;
        // The lambdas can use k unchecked because the loop above removed the null entries.
        auto same = std::find_if(kept.begin(), kept.end(), [&](const HintPointPtr& k) { return k->name == point->name; });
        if (same != kept.end()) {
            *same = point;
            continue;
        }
        auto before = std::find_if(kept.begin(), kept.end(), [&](const HintPointPtr& k) { return k->kind <= point->kind; });
        kept.insert(before, point);
    }
}
