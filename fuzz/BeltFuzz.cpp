// libFuzzer target: the inventory belt's file ("locations/!BeltPack/BeltPack.xml"): the
// belt built for a location, items added, taken in hand, combined and removed, played on,
// saved and built again from the save.
#include "Events/GameEventRecords.h"
#include "InGame/Belt/NewBeltPackWidget.h"
#include "tesk/core/Generator.h"

#include "PlayerFuzz.h"

namespace {

void Raise(int what, const char* id)
{
    GameEvent_BeltPack record;
    record.do_ = what;
    record.id = nstd::string(id);
    Ovek::GenerateEvent(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("belt", {"locations/!BeltPack/BeltPack.xml"});
    static const bool player = fuzzinput::StartPlayer(folder);
    if (!player || !folder.Write("locations/!BeltPack/BeltPack.xml", data, size))
        return 0;
    boost::intrusive_ptr<NewBeltPackWidget> belt(new NewBeltPackWidget(nstd::string("shore")));
    for (int what = 0; what < 6; ++what) {
        Raise(what, "lantern");
        Raise(what, "wick");
        for (int frame = 0; frame < 25; ++frame)
            belt->UpdateF(2.0f);
    }
    belt->MouseDown(100, 700, 0, 1);
    belt->MouseUp(100, 700, 0, 1);
    belt->HurryAction();
    belt->Save();
    belt.reset(new NewBeltPackWidget(nstd::string("shore")));
    belt->UpdateF(2.0f);
    return 0;
}
