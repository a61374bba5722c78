// HintPoint and TwoHintPoints: where a hint should point, made afresh by a level's objects
// for each hint search; HintSearchContext: what one search asks for.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

#include <set>

class HintPoint : public Ovek::GCRefable {
public:
    // The kinds a point can have: the hint system ranks points by them.
    enum Kind : int32_t { kObject = 0, kJump = 1, kNamed = 2, kItem = 3, kTwoPoints = 4 };

    virtual int32_t GetPriority() const { return priority; }

    nstd::string name;  // the object's full name
    Fendle::TRect<float> rect;  // centre x, centre y, width, height
    int32_t kind = kObject;
    bool dontWasteHint = false;
    int32_t cursor = -1;
    tesk::vector<nstd::string> closeUps;  // the open close-ups on the way to the object
    int32_t priority = 0;                 // how many of them there are
};

// A target and the item that applies to it.
class TwoHintPoints : public HintPoint {
public:
    TwoHintPoints() { kind = kTwoPoints; }

    int32_t GetPriority() const override
    {
        return linked ? std::min(priority, linked->GetPriority()) : priority;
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
