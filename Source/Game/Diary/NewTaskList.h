// NewTaskList: the tasks of a location, opened and completed by game events (some after a
// delay), listed newest first in the text of the task page, and kept in the profile.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Events/GameEventRecords.h"
#include "Game/Diary/TaskList_DrawResident.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class StringTable;
namespace Ovek {
class AnimaControl;
class SGxNode;
class SGxPosition;
class SGxText;
} // namespace Ovek

class NewTaskList : public Ovek::SGxWidget<Fendle::Widget>, public Ovek::Subscriber<GameEvent_TaskList> {
public:
    enum TaskState : int { kNotBorn = 0, kOpen = 2, kDone = 4 };

    struct Task {
        TaskState state = kNotBorn;
        nstd::string text;        // key in the location's strings and in the profile
        nstd::string shown_text;  // the text the key stands for
        nstd::string born;
        nstd::string die;
        int order = -1;  // 1, 2, 3 ... in the order tasks opened; -1 while not born
        bool NeedSave = true;
        bool advanced_mode = false;
    };

    struct PendingChange {
        float delay = 0.0f;
        nstd::string id;
    };

    static constexpr const char* kPageScene = "locations/!TaskList/page.obj.xml";
    static constexpr const char* kFileName = "TaskList.xml";

    NewTaskList();
    ~NewTaskList() override;
    NewTaskList(const NewTaskList&) = delete;
    NewTaskList& operator=(const NewTaskList&) = delete;

    // Reads "<folder>/<location>/TaskList.xml" and restores the tasks and the waiting
    // changes the profile keeps for the location.
    void Load(const nstd::string& folder, const nstd::string& locationName);
    void OnEvent(GameEvent_TaskList& record) override { OnTaskList(record); }
    void OnTaskList(const GameEvent_TaskList& record);
    // Opens the tasks the id gives birth to and completes those it ends.
    virtual void ApplyTask(const nstd::string& id);
    // The open tasks, newest first, one line each, into the page's text node.
    void UpdateText();
    // The page's text; empty without a text node.
    nstd::string GetText() const;
    void Show(bool open);
    bool IsShown() const { return mShown; }
    // Writes the tasks and the waiting changes into the location's record.
    void Save();
    // The heads-up display's slide moves the page with it.
    void MoveVertically(int step);

    const tesk::vector<Task>& Tasks() const { return mTasks; }
    // The names the task list file gave (text ids, the ids that open and complete tasks),
    // looked up once the location is read.
    const tesk::NameUses& NamesRead() const { return mNames; }
    const tesk::vector<PendingChange>& Pending() const { return mPending; }
    int LastOrder() const { return mLastOrder; }
    const nstd::string& GetLocationName() const { return mLocationName; }

    // ---- Widget ----
    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    void MouseUp(int x, int y, int button, int count) override;
    using Fendle::Widget::MouseUp;
    bool IsPointVisible(int x, int y) override;

private:
    void LoadPage();
    void ReadTasks(const nstd::string& file, const StringTable* strings);
    void SortTasks();
    static bool AdvancedDifficulty();

    tesk::vector<Task> mTasks;
    tesk::NameUses mNames;
    int mLastOrder = -1;
    tesk::vector<PendingChange> mPending;
    nstd::string mLocationName;
    TaskList_DrawResident mPageHolder;
    boost::intrusive_ptr<Ovek::SGxNode> mPageScene;
    boost::intrusive_ptr<Ovek::SGxPosition> mPagePosition;
    Ovek::AnimaControl* mOpenAnimation = nullptr;  // owned by the page scene
    Ovek::SGxText* mTextNode = nullptr;            // owned by the page scene
    bool mShown = false;
    // Closed, with the closing animation still to run out.
    bool mClosing = false;
    int mVerticalOffset = 0;
};

using NewTaskListPtr = boost::intrusive_ptr<NewTaskList>;
