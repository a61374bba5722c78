// BlackBar: the scene node that shows one dialog file text by text, with each text's portrait
// scene and voice and the dialog's answers; BlackBarTextSound: the voice of one text.
#pragma once

#include <optional>

#include "Dialogs/ChoiceList.h"
#include "Events/GameEventRecords.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"
#include "tesk/sound/Sound.h"

#include <boost/intrusive_ptr.hpp>

class BlackBarManager;
class InfoTextWindow;
class StringTable;

namespace tesk::mem {
struct SharedHandle;
}

class BlackBarTextSound : public Ovek::GCRefable {
public:
    // The sound "sounds/" + name; none when no such file exists (its reader tells it).
    BlackBarTextSound(const nstd::string& name, float volume, float pan, float pitch);
    // A voice still playing stops at once and reports its end.
    ~BlackBarTextSound() override;

    bool HasSound() const { return mSound != nullptr; }
    // Starts the voice on the first call; later calls report its end once it has stopped.
    void Update();
    void NotifyStopped();
    bool IsStarted() const { return mStarted; }

private:
    bool mStarted = false;
    bool mStopNotified = false;
    float mVolume;
    float mPan;
    float mPitch;
    tesk::sound::SoundRef mSound;
    tesk::mem::SharedHandle* mInstance = nullptr;  // weak
};

struct DialogTextEntry {
    nstd::string id;
    Ovek::SGxNodePtr node;
    boost::intrusive_ptr<InfoTextWindow> window;
    boost::intrusive_ptr<BlackBarTextSound> voice;
};

class BlackBar : public Ovek::SGxUserNode {
public:
    // Reads the record's dialog file; a missing or unreadable file leaves the bar without texts.
    BlackBar(const GameEvent_Dialog& record, BlackBarManager* manager);
    ~BlackBar() override;

    // Passes one text, or, in a choice dialog, takes the answer at the press first (under
    // the cursor when the advance comes from no press).
    void Advance(std::optional<Fendle::TPoint<int>> press = std::nullopt);
    void AdvanceAll();
    bool IsOnLastText() const { return mTexts.size() <= 1 && !mChoice; }
    bool IsEmpty() const { return mTexts.empty(); }

    void render(tesk::Render& renderer, const Ovek::SGxContext& context) override;

    const GameEvent_Dialog& Record() const { return mRecord; }
    const tesk::vector<DialogTextEntry>& Texts() const { return mTexts; }
    ChoiceList* Choice() const { return mChoice.get(); }

private:
    void ReadFile();
    void ReadText(VFS::IOArchive& ar, const StringTable* strings);
    // Removes the first text (its voice stops) and reports it.
    void PassFirstText();

    tesk::vector<DialogTextEntry> mTexts;
    ChoiceListPtr mChoice;
    GameEvent_Dialog mRecord;
    BlackBarManager* mManager;
};

using BlackBarPtr = boost::intrusive_ptr<BlackBar>;
