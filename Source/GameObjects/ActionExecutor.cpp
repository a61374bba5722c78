// The action executor: a bundle's records raised as game events in the fixed order.
#include "Events/ContentError.h"
#include "Events/GameEvents.h"
#include "GameObjects/ReactionBlock.h"
#include "tesk/core/Generator.h"
#include "tesk/core/TeskCommon.h"

namespace {

// How deep bundles run inside the events of other bundles on this thread, and whether
// the current outermost run has been cut off. A cut-off run raises nothing more until
// it returns: content whose reactions trigger each other twice over would otherwise
// branch exponentially below the depth limit.
thread_local int tNesting = 0;
thread_local bool tCutOff = false;

class NestingGuard {
public:
    NestingGuard()
    {
        if (tNesting >= GameEvents::kMaxNesting && !tCutOff) {
            tCutOff = true;
            ReportContentError("Reactions nested more than " + IntToString(GameEvents::kMaxNesting) +
                               " deep (reactions that trigger each other): the rest of this reaction is not run");
        }
        ++tNesting;
    }
    ~NestingGuard()
    {
        if (--tNesting == 0)
            tCutOff = false;
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

template <class R>
void RaiseAll(const tesk::vector<R>& list)
{
    for (const R& record : list) {
        if (tCutOff)
            return;
        Ovek::GenerateEvent<R>(record);
    }
}

// Every list in the executor's order, then the location exit. The records are raised
// from a copy: a handler may release the object that owns the bundle (a level destroyed,
// an object reset) while the rest of the bundle still runs.
void RaiseBundle(const GameEvents& source)
{
    const GameEvents bundle(source);
    RaiseAll(bundle.locationStates);
    RaiseAll(bundle.states);
    RaiseAll(bundle.dones);
    RaiseAll(bundle.dialogs);
    RaiseAll(bundle.dialogChoiceLists);
    RaiseAll(bundle.beltPackItems);
    RaiseAll(bundle.jumps);
    RaiseAll(bundle.containers);
    RaiseAll(bundle.parallaxes);
    RaiseAll(bundle.tasks);
    RaiseAll(bundle.hintStates);
    RaiseAll(bundle.skipPoints);
    RaiseAll(bundle.puzzleModes);
    RaiseAll(bundle.photos);
    RaiseAll(bundle.diaryStates);
    RaiseAll(bundle.decaptures);
    RaiseAll(bundle.selects);
    RaiseAll(bundle.deselects);
    RaiseAll(bundle.visualModes);
    RaiseAll(bundle.cursorModes);
    RaiseAll(bundle.showHUDs);
    RaiseAll(bundle.hideGUIButtons);
    RaiseAll(bundle.showSGxObjs);
    RaiseAll(bundle.destroys);
    if (bundle.hasExit && !tCutOff)
        Ovek::GenerateEvent(bundle.exit);
}

} // namespace

void GameEvents::Execute() const
{
    NestingGuard guard;
    RaiseBundle(*this);
}

void ReactionBlock::Execute() const
{
    NestingGuard guard;
    const GameEvent_PlayAwardMusic award{awardMusic};
    RaiseBundle(events);
    if (!award.path.empty() && !tCutOff)
        Ovek::GenerateEvent(award);
}
