// libFuzzer target: a location's hint states ("Hint.xml"), then a state chosen by name.
#include "Hints/LocationHint.h"

#include "DataFolderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("hint-states", {"locations/shore/Hint.xml"});
    if (!folder.Write("locations/shore/Hint.xml", data, size))
        return 0;
    LocationHint hint(nstd::string("locations/shore"));
    for (const HintStateRecord& state : hint.GetStates()) {
        hint.SelectState(state.name);
        break;
    }
    hint.SelectState(nstd::string("unknown"));
    return 0;
}
