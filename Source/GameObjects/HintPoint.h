// HintPoint and TwoHintPoints: where a hint should point, made afresh by a level's objects
// for each hint search; HintSearchContext: what one search asks for.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <set>

class HintPoint : public Ovek::GCRefable {
public:
    // The kinds a point can have: the hint system ranks points by them.
    enum Kind : int32_t { kObject = 0, kJump = 1, kNamed = 2, kItem = 3, kTwoPoints = 4 };

    virtual int32_t GetPriority() const { return priority; }
    virtual bool IsValid() const { return kind != kObject; }
    // Links the point's second point (the item) from the list; plain points have none.
    virtual void ResolveLinked(const tesk::vector<boost::intrusive_ptr<HintPoint>>&) {}
    // The linked point into out; plain points leave out as it is.
    virtual void GetLinked(boost::intrusive_ptr<HintPoint>&) const {}
    // Appends the names the point involves (the close-ups on its way) that names lacks.
    virtual void CollectNames(tesk::vector<nstd::string>& names) const { AppendNew(closeUps, names); }

    nstd::string name;  // the object's full name
    Fendle::TRect<float> rect;  // centre x, centre y, width, height
    int32_t kind = kObject;
    bool dontWasteHint = false;
    int32_t cursor = -1;
    tesk::vector<nstd::string> closeUps;  // the open close-ups on the way to the object
    int32_t priority = 0;                 // how many of them there are
    float delay = 0.0f;                   // seconds the pointer waits before it shows the point

protected:
    static void AppendNew(const tesk::vector<nstd::string>& from, tesk::vector<nstd::string>& to)
    {
        for (const nstd::string& name : from)
            if (std::find(to.begin(), to.end(), name) == to.end())
                to.push_back(name);
    }
};

// A target and the item that applies to it.
class TwoHintPoints : public HintPoint {
public:
    TwoHintPoints() { kind = kTwoPoints; }

    int32_t GetPriority() const override
    {
        return linked ? std::max(priority, linked->GetPriority()) : priority;
    }
    bool IsValid() const override { return linked != nullptr; }
    // Another two-point target is never linked: a pair linked both ways would make the
    // priority and name walks endless.
    void ResolveLinked(const tesk::vector<boost::intrusive_ptr<HintPoint>>& points) override
    {
        for (const auto& point : points) {
            if (point && point->kind != kTwoPoints && point->name == secondName) {
                linked = point;
                return;
            }
        }
    }
    void GetLinked(boost::intrusive_ptr<HintPoint>& out) const override { out = linked; }
    void CollectNames(tesk::vector<nstd::string>& names) const override
    {
        HintPoint::CollectNames(names);
        if (linked)
            linked->CollectNames(names);
    }
    bool IsLinked() const { return linked != nullptr; }

    nstd::string secondName;  // the item
    boost::intrusive_ptr<HintPoint> linked;  // set by the hint system
};

using HintPointPtr = boost::intrusive_ptr<HintPoint>;

// One hint search: the names it looks for, and what to collect. The close-up names and the
// counter are the working state of the object being asked.
struct HintSearchContext {
    std::set<nstd::string> objectNames;
    std::set<nstd::string> levelNames;
    bool itemPoints = true;     // points for items that apply to objects
    bool namedPoints = true;    // the object itself when it is named
    bool jumpPoints = true;     // jumps to the named levels
    bool itemKindPoints = false;  // a kind-3 point before the item points
    tesk::vector<nstd::string> closeUps;
    int32_t openCloseUps = 0;
};
