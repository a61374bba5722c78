// The hint search over levels, jumps and belt items, and the choice of the point to show.
#include "Hints/HintSearch.h"

#include "Events/GameEventRecords.h"
#include "GameObjects/GameObject.h"
#include "Events/QualifyName.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"

#include <algorithm>

namespace {

// Finds the point a hint should show, working outward from the current level. UseHint searches up
// to three times, each time with another test: for points of the simple kind, for a puzzle level,
// and for the objects of the hint state. The first success ends it, and when all fail a common
// dialog is raised. FindHintTargets follows popups, belt items and jumps until a level passes the
// test, and returns the points that lead there with the number of steps. ShowHint picks one of
// these points and hands it to the host.
constexpr const char* kBeltPrefix = "BeltPack.";
constexpr const char* kPuzzleDialog = "Dialogs/dialog_begin.xml";

void RaiseHintSpent() { Ovek::GenerateEvent(GameEvent_Button{"hint", "spent"}); }

// Keeps the points the test accepts; rejected ones are swapped with the end and cut off.
template <class Keep>
void KeepPoints(HintPointList& points, Keep keep)
{
    for (size_t i = 0; i < points.size();) {
        if (points[i] && keep(*points[i])) {
            ++i;
            continue;
        }
        // The point moved here is not tested yet, so i stays: when a is rejected from a, b, c, the
        // next one tested is c. The order of the list is not kept.
        points[i] = points.back();
        points.pop_back();
    }
}

} // namespace

bool JumpLurcherSimpleHint::Test(const nstd::string& level, HintPointList& points)
{
    return mSearch.CollectLevelHintPoints(level, points, false);
}

bool JumpLurcherPuzzleHint::Test(const nstd::string& level, HintPointList&)
{
    // The points stay untouched, so a puzzle found at depth 0 brings none, and UseHint answers it
    // with a dialog instead.
    return !level.empty() && mHost.IsPuzzleMode(level);
}

bool JumpLurcherHumanHint::Test(const nstd::string& level, HintPointList& points)
{
    return mSearch.CollectLevelHintPoints(level, points, true);
}

HintSearch::LevelMap HintSearch::MakeMap(bool withPuzzles)
{
    LevelMap map;
    // Jumps and belt items are followed only into levels on the map, so leaving puzzles out keeps
    // the search from entering them that way.
    for (const nstd::string& name : mHost.GetLevelNames())
        if (withPuzzles || !mHost.IsPuzzleMode(name))
            map.insert(name);
    return map;
}

void HintSearch::RaiseDialog(const nstd::string& path, bool common)
{
    GameEvent_Dialog dialog;
    dialog.path = path;
    dialog.common_dialog = common;
    Ovek::GenerateEvent(dialog);
}

void HintSearch::UseHint()
{
    const nstd::string level = mHost.GetCurrentLevel();
    if (level.empty())
        return;
    int depth = 0;
    HintPointList points;

    LevelMap map = MakeMap(false);
    JumpLurcherSimpleHint simple(*this);
    if (FindHintTargets(level, map, simple, depth, points)) {
        // ShowHint has to run before mChosen is read, as it sets it. The hint is spent only at
        // depth 0, on the level itself or the one behind a popup; being shown the way to another
        // level is free.
        if (!points.empty() && ShowHint(points, level) && depth == 0 && !mChosen->dontWasteHint)
            RaiseHintSpent();
        return;
    }

    // The depth is still 0 here, since a failed search does not write it.
    map = MakeMap(true);
    points.clear();
    JumpLurcherPuzzleHint puzzle(mHost);
    if (FindHintTargets(level, map, puzzle, depth, points)) {
        if (depth == 0)
            RaiseDialog(mHost.GetLevelFolder(level) + kPuzzleDialog, false);
        else if (!points.empty())
            ShowHint(points, level);
        return;
    }

    if (mHost.HasHintState()) {
        map = MakeMap(false);
        points.clear();
        JumpLurcherHumanHint human(*this);
        if (FindHintTargets(level, map, human, depth, points)) {
            if (depth == 0) {
                // The loop runs over a copy, so handlers of the raised dialogs cannot change the
                // list under it.
                const tesk::vector<nstd::string> dialogs = mHost.GetHintStateDialogs();
                for (const nstd::string& path : dialogs)
                    RaiseDialog(path, false);
                if (mHost.HintStateSpendsHint() && (!points.empty() || !dialogs.empty()))
                    RaiseHintSpent();
            }
            if (!points.empty())
                ShowHint(points, level);
            return;
        }
    }

    RaiseDialog(kNothingFoundDialog, true);
}

bool HintSearch::FindHintTargets(const nstd::string& level, LevelMap& map, JumpLurcher& predicate, int& depth,
                                 HintPointList& points)
{
    if (predicate.Test(level, points))
        return true;
    // A visited level leaves the map, so a jump back to it cannot make the search go round
    // forever.
    map.erase(level);

    if (mHost.IsPopup(level)) {
        // A popup points into the level behind it, once it has closed.
        const nstd::string shown = mHost.GetShownOrdinaryLevel();
        if (shown.empty() || shown == level || !FindHintTargets(shown, map, predicate, depth, points))
            return false;
        // The popup closes only once there is something to show behind it, and the delay makes the
        // pointer wait before it appears. The depth is not raised, so the level behind counts as
        // near as the popup.
        mHost.ClosePopup();
        for (const HintPointPtr& point : points)
            point->delay = kPopupCloseDelay;
        return true;
    }

    int best = -1;
    // A way found at distance found: the nearest ways win, ways equally near are all kept.
    auto offer = [&](int found, const HintPointList& targets) {
        // With ways at distances 2, 1 and 1, the first is kept, the second replaces it and the
        // third joins the second.
        if (best < 0 || found < best) {
            best = found;
            points.clear();
        }
        if (found == best)
            for (const HintPointPtr& target : targets)
                points.push_back(target);
    };

    if (mHost.HasBelt()) {
        for (const HintSearchHost::BeltItem& item : mHost.GetBeltItems()) {
            if (item.levelPath.empty() || map.count(item.levelPath) == 0)
                continue;
            // Each way gets its own copy of the map, so a level visited on one way stays open to
            // the others. Otherwise a long way found first could block a shorter one.
            LevelMap branch = map;
            int found = 0;
            HintPointList beyond;
            if (!FindHintTargets(item.levelPath, branch, predicate, found, beyond))
                continue;
            const int slot = mHost.GetBeltSlotWidth();
            HintPointPtr point(new HintPoint);
            // ShowHint knows a belt item by this prefix and reads the id behind it.
            point->name = kBeltPrefix + item.id;
            // The casts cut off fractions, so 12.7 becomes 12. The slot's width serves as its
            // height too.
            point->rect = Fendle::TRect<float>(float(static_cast<int>(item.x)), float(static_cast<int>(item.y)),
                                               float(slot), float(slot));
            point->cursor = 0;
            point->dontWasteHint = true;
            point->kind = HintPoint::kItem;
            offer(found, HintPointList{point});
        }
    }

    const tesk::vector<GameObject*> blockers = mHost.GetBlockers(level);
    for (GameObject* object : mHost.GetObjects(level)) {
        const ReactionBlock* mouseUp = object ? object->Settings().FindBlock("MouseUp") : nullptr;
        if (!mouseUp || !object->IsEnabled())
            continue;
        for (const GameEvent_JumpLevel& jump : mouseUp->events.jumps) {
            if (map.count(jump.level_name) == 0)
                continue;
            // Only jump points into levels still on the map are asked for. When the object gives
            // none, the jump is not followed, as there would be nothing to point at.
            HintSearchContext context;
            context.levelNames.insert(map.begin(), map.end());
            context.itemPoints = false;
            context.namedPoints = false;
            HintPointList jumpPoints;
            object->CollectHintPoints(jumpPoints, blockers, context);
            if (jumpPoints.empty())
                continue;
            LevelMap branch = map;
            int found = 0;
            HintPointList beyond;
            if (FindHintTargets(jump.level_name, branch, predicate, found, beyond))
                offer(found, jumpPoints);
        }
    }

    if (best < 0)
        return false;
    // Leaving this level is one step: when a neighbour passes the test itself, best is 0 and the
    // depth grows by 1.
    depth += best + 1;
    return true;
}

bool HintSearch::CollectLevelHintPoints(const nstd::string& level, HintPointList& points, bool human)
{
    if (level.empty())
        return false;
    HintSearchContext context;
    context.jumpPoints = false;
    if (human) {
        context.itemPoints = false;
        if (mHost.HasHintState() && mHost.GetHintStateLevel() == level) {
            const nstd::string stateLevel = mHost.GetHintStateLevel();
            // Each name is taken by value because QualifyName changes it in place.
            for (nstd::string name : mHost.GetHintStateObjects()) {
                QualifyName(name, stateLevel);
                context.objectNames.insert(name);
            }
        }
    } else {
        context.namedPoints = false;
    }
    mHost.CollectHintPoints(level, points, context);
    // The two searches share out the kinds: named points here, the kinds above them for the simple
    // search. When nothing is left, the level does not pass.
    if (human)
        KeepPoints(points, [](const HintPoint& p) { return p.kind == HintPoint::kNamed; });
    else
        KeepPoints(points, [](const HintPoint& p) { return p.kind > HintPoint::kNamed; });
    if (points.empty())
        return false;
    if (tesk::gDeveloperMode) {
        GameEvent_Success_Hint success;
        for (const HintPointPtr& point : points) {
            HintPointPtr linked;
            point->GetLinked(linked);
            success.names.push_back(linked ? point->name + " <- " + linked->name : point->name);
        }
        Ovek::GenerateEvent(success);
    }
    return true;
}

bool HintSearch::ShowHint(HintPointList& points, const nstd::string& level)
{
    mChosen = nullptr;
    if (level.empty() || points.empty())
        return false;
    FilterTopPriorityHintPoints(points);
    // Every priority negative: nothing left to pick from.
    if (points.empty())
        return false;
    // The list is not empty here, which the remainder needs, and the unsigned cast keeps the index
    // in range even for a negative number.
    mChosen = points[static_cast<size_t>(tesk::RandomNext()) % points.size()];
    points = HintPointList{mChosen};

    tesk::vector<nstd::string> names;
    mChosen->CollectNames(names);
    HintPointPtr display;
    mChosen->GetLinked(display);
    // A linked point is where the flight starts, so it is the one that may have to be scrolled
    // into view.
    if (!display)
        display = mChosen;
    const nstd::string prefix(kBeltPrefix);
    const nstd::string& name = display->name;
    // The name has to be longer than the prefix so that an id is left: "BeltPack.key" gives "key".
    if (mHost.HasBelt() && name.size() > prefix.size() && nstd::string(name.c_str(), prefix.size()) == prefix) {
        const nstd::string id(name.c_str() + prefix.size());
        for (const HintSearchHost::BeltItem& item : mHost.GetBeltItems()) {
            if (item.id != id)
                continue;
            // Scrolling moves the slot, so its new x has to be in the point before the pointer is
            // shown.
            if (!mHost.IsBeltItemInView(id))
                display->rect.mX = mHost.ScrollBeltToItem(id);
            break;
        }
    }
    mHost.ShowPointer(mChosen, mHost.IsFindListLevel(level));
    mHost.CloseOtherContainers(level, names);
    return true;
}
