// libFuzzer target: the diary's layout ("locations/!Diary/Diary.xml"): the book built, pages
// received, opened at one, turned, clicked and saved into the profile.
#include "Game/Diary/Diary.h"
#include "tesk/core/Generator.h"

#include "PlayerFuzz.h"

// The data folder and the player are set up once per process, while the layout file is rewritten
// for each input before a new diary is built. Pages reach the diary as raised events, not as calls
// on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("diary", {"locations/!Diary/Diary.xml"});
    static const bool player = fuzzinput::StartPlayer(folder);
    if (!player || !folder.Write("locations/!Diary/Diary.xml", data, size))
        return 0;
    boost::intrusive_ptr<Diary> diary(new Diary(nullptr, nullptr));
    for (const char* page : {"arrival", "boatman", "_story.journal"}) {
        GameEvent_setDiaryState event;
        event.page_name = page;
        // Only "boatman" begins with 'b', so it alone is raised with open set.
        event.open = page[0] == 'b';
        Ovek::Generator<GameEvent_setDiaryState>::Raise(event);
    }
    diary->OpenAtPage(nstd::string("arrival"));
    // Starts below zero, so TurnTo also gets a negative index.
    for (int spread = -1; spread < 3; ++spread) {
        diary->TurnTo(spread);
        for (int frame = 0; frame < 10; ++frame)
            diary->UpdateF(5.0f);
        diary->MouseDown(300 + 100 * spread, 400, 0, 1);
    }
    diary->Save();
    return 0;
}
