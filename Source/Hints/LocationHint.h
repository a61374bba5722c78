// LocationHint: the story hint states of one location from its "Hint.xml", the current
// one, and the names the last successful hint pointed at.
#pragma once

#include "Events/GameEventRecords.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Graphics;
}

// One named state: the level whose objects a character hint points at, those objects,
// the dialogs the hint plays, and whether using the hint in it charges the hint.
struct HintStateRecord {
    nstd::string name;
    nstd::string level;
    bool spend_hint = true;
    tesk::vector<nstd::string> dialogs;
    tesk::vector<nstd::string> objects;
};

class LocationHint : public Ovek::Subscriber<GameEvent_HintState>, public Ovek::Subscriber<GameEvent_Success_Hint> {
public:
    static constexpr const char* kFileName = "Hint.xml";

    // Subscribes both handlers and reads folder + "/Hint.xml" (folder: "locations/" + the
    // location name); the first state, when there is one, is current. No file: no states.
    explicit LocationHint(const nstd::string& locationFolder);
    LocationHint(const LocationHint&) = delete;
    LocationHint& operator=(const LocationHint&) = delete;

    // "SetHintState": the state of exactly that name becomes current; others change nothing.
    void OnEvent(GameEvent_HintState& record) override { SelectState(record.name); }
    void OnEvent(GameEvent_Success_Hint& record) override { lastSuccessHint = record.names; }
    void SelectState(const nstd::string& name);

    // The current state, or null while there is none.
    const HintStateRecord* GetCurrentState() const { return current; }
    const tesk::vector<HintStateRecord>& GetStates() const { return states; }
    const tesk::vector<nstd::string>& GetLastSuccessHint() const { return lastSuccessHint; }
    // The names the hint file gave (levels, objects of a state's level, dialog files), looked
    // up by the location once its levels are read.
    const tesk::NameUses& NamesRead() const { return names; }

    // The developer overlay of the hint state; nothing outside developer mode.
    void DrawDebug(Fendle::Graphics& graphics) const;

private:
    void Load(const nstd::string& locationFolder);

    tesk::vector<nstd::string> lastSuccessHint;
    const HintStateRecord* current = nullptr;  // points into states, which never changes after loading
    tesk::vector<HintStateRecord> states;
    tesk::NameUses names;
};
