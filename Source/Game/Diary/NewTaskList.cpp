// The task list: its file, the events that open and complete tasks, the page text and the
// profile record.
#include "Game/Diary/NewTaskList.h"

#include <algorithm>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/Screen.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Generator.h"

namespace {

// The page lies at the centre of the screen.
const Vector3 kPageCentre(512.0f, 384.0f, 0.0f);
// The difficulty whose players see only the tasks meant for it.
constexpr int kAdvancedDifficulty = 1;

// Looks up the node at the path, then lets a visitor search from it for the wanted type. A null
// scene, an unknown path or no node of that type gives null, so callers must test the result.
template <class T>
T* FindFirstBelow(Ovek::SGxNode* scene, const char* path)
{
    if (!scene)
        return nullptr;
    nstd::string channel(path);
    Ovek::SGxNode* node = scene->findNode(channel);
    if (!node)
        return nullptr;
    Ovek::SGxFindVisitorT<T> finder;
    node->accept(finder);
    return finder.result();
}

} // namespace

NewTaskList::NewTaskList()
{
    // Held by value: the widget tree's pointers must never free it.
    intrusive_ptr_add_ref(&mPageHolder);
    Ovek::Generator<GameEvent_TaskList>::Instance().Subscribe(this, 0);
    LoadPage();
    Fendle::Widget::Resize(0, 0, kScreenWidth, kScreenHeight);
}

// The page holder is a member and dies with this object, so it has to leave the widget tree before
// its storage goes.
NewTaskList::~NewTaskList()
{
    UnsubscribeAll();
    if (HasWidget(&mPageHolder))
        RemoveWidget(&mPageHolder);
}

// Loads the page scene once and keeps raw pointers into it. If the scene, its animation or its
// text node is lacking, the matching pointer stays null, and UpdateText, Show, Draw and
// MoveVertically each test for that.
void NewTaskList::LoadPage()
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (!mPageScene)
        mPageScene = LoadSceneTelling(tesk::vfs::Path(kPageScene), "task list's page scene");
    if (!mPageScene)
        return;
    if (StringTable* table = resources ? resources->GetStringTable("STR_COMMON") : nullptr) {
        SGxTextSTVisitor visitor(table, "NewTaskList");
        mPageScene->accept(visitor);
    }
    if (Ovek::SGxAnimaControl* node = FindFirstBelow<Ovek::SGxAnimaControl>(mPageScene.get(), "animas/anima_open")) {
        mOpenAnimation = node->control();
        if (mOpenAnimation)
            mOpenAnimation->refresh();
    }
    mTextNode = FindFirstBelow<Ovek::SGxText>(mPageScene.get(), "Taskas/TaskText");
    // The scene hangs below a position node of its own, so that MoveVertically can shift the whole
    // page without touching the scene.
    mPagePosition = new Ovek::SGxPosition(kPageCentre, mPageScene.get());
    mPageHolder.Group().addChild(mPagePosition.get());
}

// ---- Loading ----

void NewTaskList::Load(const nstd::string& folder, const nstd::string& locationName)
{
    GameHost* app = GetGameHost();
    const LocationDesc* desc = app ? app->Structure().FindLocation(locationName) : nullptr;
    boost::intrusive_ptr<StringTable> strings = desc ? desc->strings : nullptr;
    mLocationName = locationName;
    // Waiting changes are taken over before the file is opened, so they are kept even when the
    // task list cannot be read. Their delays are the time that was left when Save wrote them.
    if (const LocationState* record = LocationRecord(locationName))
        for (const GameEvent_TaskList& change : record->GE_TaskLists)
            mPending.push_back(PendingChange{change.delay, change.id});
    tesk::vfs::Path file;
    // The location name becomes part of a path, and the join refuses a result outside the given
    // folder.
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(folder), locationName + "/" + kFileName, file)) {
        ReportContentError("Task list of \"" + locationName + "\": the file name leaves its folder");
        return;
    }
    ReadTasks(file.Text(), strings.get());
}

void NewTaskList::ReadTasks(const nstd::string& file, const StringTable* strings)
{
    ContentXmlReader reader;
    if (!reader.OpenTelling(tesk::vfs::Path(file), "location's task list"))
        return;
    // Numbering restarts here, so without restored tasks the first one to open gets order 1.
    mLastOrder = 0;
    const LocationState* record = LocationRecord(mLocationName);
    bool restored = false;
    bool found = false;
    // The names are looked up once the location is read (the in-game board).
    mNames.Clear();
    tesk::CollectNames collect(mNames);
    reader.Takes({{"", "TaskList"}, {"TaskList", "Task"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        found = found || (element.GetValue() == "TaskList" && element.GetSection().empty());
        if (element.GetValue() != "Task" || element.GetSection() != "TaskList")
            continue;
        Task task;
        // The text's id in the location's string table; the ids that the location's levels raise.
        task.text = reader.Attribute("text", tesk::names::kStringId);
        task.born = reader.Attribute("born", game_names::kRaisedTask);
        task.die = reader.Attribute("die", game_names::kRaisedTask);
        task.NeedSave = reader.Flag("NeedSave", true);
        task.advanced_mode = reader.Flag("advanced_mode", true);
        // Without a string table the key itself is shown.
        task.shown_text = strings ? strings->GetString(task.text) : task.text;
        // The place in the profile's list becomes the order: an entry at index 2 gets order 3.
        // mLastOrder keeps the highest one, so a task opened later in play sorts after the
        // restored ones.
        if (task.NeedSave && record) {
            for (size_t i = 0; i < record->Tasks.size(); ++i) {
                if (!(record->Tasks[i].ID == task.text))
                    continue;
                task.state = record->Tasks[i].Done ? kDone : kOpen;
                task.order = int(i) + 1;
                mLastOrder = std::max(mLastOrder, task.order);
                restored = true;
                break;
            }
        }
        mTasks.push_back(task);
    }
    if (restored)
        SortTasks();
    if (!found)
        reader.TellLacking("location's task list", "TaskList element");
}

void NewTaskList::SortTasks()
{
    // Tasks not yet born share order -1 and gather at the front; the stable sort keeps them in the
    // sequence of the file.
    std::stable_sort(mTasks.begin(), mTasks.end(), [](const Task& a, const Task& b) { return a.order < b.order; });
}

// ---- Changes ----

void NewTaskList::OnTaskList(const GameEvent_TaskList& record)
{
    if (record.delay <= 0.0f)
        ApplyTask(record.id);
    else
        mPending.push_back(PendingChange{record.delay, record.id});
}

// One id may end some tasks and open others in the same pass. The ending test comes first, so a
// task whose two ids are equal goes straight to done. A task can also be completed before it was
// opened; it then stays done, because opening requires kNotBorn.
void NewTaskList::ApplyTask(const nstd::string& id)
{
    for (Task& task : mTasks) {
        if (id == task.die && task.state != kDone)
            task.state = kDone;
        if (id == task.born && task.state == kNotBorn) {
            task.state = kOpen;
            // The increment comes first, so with a last order of 3 the newly opened task gets 4.
            task.order = ++mLastOrder;
        }
    }
    SortTasks();
    // While the page is open its text is left as it is; Show(true) rebuilds it at the next
    // opening.
    if (!mShown)
        UpdateText();
}

void NewTaskList::UpdateF(float hundredths)
{
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    if (mPending.empty())
        return;
    // The argument counts hundredths of a second: 50 takes half a second off each waiting delay.
    const float seconds = hundredths * 0.01f;
    // A change may raise further changes: walk a copy, then drop what fell due.
    tesk::vector<nstd::string> due;
    for (PendingChange& change : mPending) {
        change.delay -= seconds;
        if (change.delay <= 0.0f)
            due.push_back(change.id);
    }
    // The test is the same as in the loop above, so exactly the changes copied to the due list are
    // dropped. They leave the list before ApplyTask runs and cannot fall due twice.
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [](const PendingChange& change) { return change.delay <= 0.0f; }),
                   mPending.end());
    for (const nstd::string& id : due)
        ApplyTask(id);
}

// ---- Text ----

bool NewTaskList::AdvancedDifficulty()
{
    // Without a profile manager the answer is false, and no task is held back for its mode.
    const ProfileManager* profiles = GetProfileManager();
    return profiles && profiles->GetCurrentProfile().gameState.Difficulty == kAdvancedDifficulty;
}

void NewTaskList::UpdateText()
{
    if (!mTextNode)
        return;
    const bool advanced = AdvancedDifficulty();
    nstd::string text;
    // SortTasks left the orders ascending, so walking backwards puts the newest task on top:
    // orders 1, 2, 3 are listed as 3, 2, 1.
    for (size_t i = mTasks.size(); i-- > 0;) {
        const Task& task = mTasks[i];
        if (task.state != kOpen || (!task.advanced_mode && advanced))
            continue;
        text += task.shown_text;
        // The separator is two characters, a backslash and the letter n, not a line feed. It also
        // follows the last task.
        text += "\\n";
    }
    mTextNode->setText(text);
}

nstd::string NewTaskList::GetText() const { return mTextNode ? mTextNode->text() : nstd::string(); }

// Opening and closing share one animation, played forwards or backwards. Without it the function
// returns before mClosing is set, so the page appears and vanishes at once.
void NewTaskList::Show(bool open)
{
    mShown = open;
    if (open)
        UpdateText();
    if (!mOpenAnimation)
        return;
    mOpenAnimation->stop();
    mOpenAnimation->setRate(open ? 1.0f : -1.0f);
    mOpenAnimation->play();
    mClosing = !open;
}

void NewTaskList::MoveVertically(int step)
{
    // Steps add up: two steps of -10 put the page at y = 364 instead of 384. The sum is kept even
    // when there is no page to move.
    mVerticalOffset += step;
    if (mPagePosition)
        mPagePosition->setPosition(Vector3(kPageCentre.x, kPageCentre.y + float(mVerticalOffset), kPageCentre.z));
}

// ---- Saving ----

void NewTaskList::Save()
{
    LocationState* record = LocationRecord(mLocationName);
    if (!record)
        return;
    // The old entries go first, so saving twice does not list a waiting change twice.
    record->GE_TaskLists.clear();
    for (const PendingChange& change : mPending) {
        GameEvent_TaskList saved;
        saved.delay = change.delay;
        saved.id = change.id;
        record->GE_TaskLists.push_back(saved);
    }
    // Unborn tasks are not written, and ReadTasks leaves a task without a profile entry unborn, so
    // the two agree.
    for (const Task& task : mTasks)
        if (task.state != kNotBorn)
            record->SetTaskDone(task.text, task.state == kDone);
}

// ---- Widget ----

void NewTaskList::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    UpdateText();
}

// The page is drawn while open and while its closing animation still runs.
void NewTaskList::Draw(Fendle::Graphics& graphics)
{
    // The backwards animation has run out when it stops or its time is back at the start. Until
    // then the page stays on screen although mShown is already false.
    if (mClosing && (!mOpenAnimation || !mOpenAnimation->isPlaying() || mOpenAnimation->time() <= 0.0f))
        mClosing = false;
    if (mPagePosition && (mShown || mClosing))
        drawScene(graphics, &mPageHolder.Group());
}

void NewTaskList::MouseUp(int, int, int, int) { Show(false); }

// The widget spans the whole screen, so it may claim points only while the page is open. During
// the closing animation the page is still drawn but no longer claims the mouse.
bool NewTaskList::IsPointVisible(int, int) { return mShown; }
