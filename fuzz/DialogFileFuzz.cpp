// libFuzzer target: a dialog file raised as a location's dialog: its texts and choice list
// shown, answered with clicks and passed to the end, then saved into the location's record.
#include "Dialogs/BlackBarManager.h"
#include "tesk/core/Generator.h"

#include "DataFolderFuzz.h"

namespace {

class Host : public DialogHost {
public:
    bool IsPlayActive() override { return true; }
    Fendle::TPoint<int> GetCursorPos() override { return cursor; }
    Fendle::TPoint<int> cursor{512, 600};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("dialog-file", {"locations/shore/Shore/Dialogs/fuzz.xml"});
    if (!folder.Write("locations/shore/Shore/Dialogs/fuzz.xml", data, size))
        return 0;
    Host host;
    boost::intrusive_ptr<BlackBarManager> manager(new BlackBarManager);
    manager->SetHost(&host);
    GameEvent_Dialog record;
    record.path = "locations/shore/Shore/Dialogs/fuzz.xml";
    record.miss_the_text = static_cast<int32_t>(size % 3);
    Ovek::GenerateEvent(record);
    for (int step = 0; step < 4 && manager->IsDialogActive(); ++step) {
        Ovek::GenerateEvent(gamelib::event::GameUpdate{0.1f});
        host.cursor = Fendle::TPoint<int>(400 + 40 * step, 560 + 20 * step);
        manager->MouseDown(host.cursor.x, host.cursor.y, 0, 1);
    }
    LocationState state;
    manager->WriteSaved(state);
    manager->ShowAll(true);
    return 0;
}
