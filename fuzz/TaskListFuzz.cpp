// libFuzzer target: a location's task list ("TaskList.xml"), its tasks opened and closed.
#include "Game/Diary/NewTaskList.h"

#include "PlayerFuzz.h"

// Writes the input as the shore task list, loads it, applies the born and then the die of at most
// four tasks, and last updates the text and saves; without a player or a written file the input is
// skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("task-list", {"locations/shore/TaskList.xml"});
    static const bool player = fuzzinput::StartPlayer(folder);
    if (!player || !folder.Write("locations/shore/TaskList.xml", data, size))
        return 0;
    NewTaskListPtr list(new NewTaskList);
    list->Load("./locations", "shore");
    for (size_t i = 0; i < list->Tasks().size() && i < 4; ++i) {
        list->ApplyTask(list->Tasks()[i].born);
        list->ApplyTask(list->Tasks()[i].die);
    }
    list->UpdateText();
    list->Save();
    return 0;
}
