// The find list: its file, the order of its groups, the grid of labels and what a find does
// to them (burst, trail, strike-through, count, fade and refill).
#include "GAME/CISpyObjList.h"

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameNames.h"
#include "Events/Screen.h"
#include "GAME/LevelBoardOwner.h"
#include "GAME/Level_Board.h"
#include "GameObjects/CISpyObj.h"
#include "Profile/LevelState.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/emitter_shape.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A group's "Imperative" flag holds only for this exact word.
constexpr tesk::Words kImperativeWords{"flag", "True, False"};

// Seconds of the slot states (see the state steps).
constexpr float kAppearSeconds = 1.0f;
// This state, the strike and the struck pause add up to 0.5 + 0.5 + 1.0 = 2 seconds, the same as
// kCountDropSeconds, so the lower count shows at about the time the slot returns to Shown. Change
// them together.
constexpr float kFoundSeconds = 0.5f;
// Draw lengthens the line by twice the phase time, which reaches full length at 0.5 s; another
// value here needs another factor there.
constexpr float kStrikeSeconds = 0.5f;
constexpr float kStruckSeconds = 1.0f;
constexpr float kFadeSeconds = 0.8f;
constexpr float kEmptySeconds = 0.2f;
// The trail moves during this time after the find.
constexpr float kTrailSeconds = 0.5f;
// A count drops this long after its find (the strike-through has run).
constexpr float kCountDropSeconds = 2.0f;
// Draw replaces this alpha with that of the label, so the line fades along with it.
const Ovek::Color kStrikeColour(235, 60, 0, 255);

// A whole decimal number, else a whole hexadecimal one.
bool ParseInt(const nstd::string& text, int& value)
{
    // On failure the value is left untouched, so the callers in Load keep their earlier setting.
    if (text.empty())
        return false;
    // Decimal goes first, so "10" is 10 and not 16; "1F" stops at the F in base 10 and is then
    // read as 31.
    for (int base : {10, 16}) {
        char* end = nullptr;
        const long parsed = std::strtol(text.c_str(), &end, base);
        if (end != text.c_str() && *end == '\0') {
            value = static_cast<int>(parsed);
            return true;
        }
    }
    return false;
}

// The comma-separated integers of a value; a part that is not a number counts as 0.
tesk::vector<int> ParseList(const nstd::string& text)
{
    tesk::vector<int> values;
    const char* at = text.c_str();
    while (*at != '\0') {
        // strtol stops at the first character that is no digit, and an empty part gives 0: "10,,5"
        // becomes 10, 0, 5. A trailing comma adds nothing, because the loop then meets the end of
        // the text.
        values.push_back(static_cast<int>(std::strtol(at, nullptr, 10)));
        const char* comma = std::strchr(at, ',');
        if (comma == nullptr)
            break;
        at = comma + 1;
    }
    return values;
}

// Channels are filled in the order red, green, blue, alpha. With fewer than four values the
// remaining channels keep what they had, so "255,0,0" leaves alpha alone; values after the fourth
// are ignored.
void ReadColour(const nstd::string& text, Ovek::Color& colour)
{
    const tesk::vector<int> values = ParseList(text);
    int32_t* channels[4] = {&colour.r, &colour.g, &colour.b, &colour.a};
    for (size_t i = 0; i < values.size() && i < 4; ++i)
        *channels[i] = values[i];
}

// The fallback also serves when there are no application properties at all.
int IntProp(const char* key, int fallback)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr ? props->GetInt(key, fallback) : fallback;
}

// Null when the resource manager or the definition is missing; the callers then go without the
// effect. The report is made in developer mode only.
const Ovek::particle_system_definition* FindParticles(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    const auto* definition =
        resources != nullptr ? static_cast<const Ovek::particle_system_definition*>(resources->GetPSystem(id)) : nullptr;
    if (definition == nullptr && tesk::gDeveloperMode)
        ReportContentError(nstd::string("Can't find ParticleSystem  ") + id);
    return definition;
}

// A particle node of the definition in the group, which keeps it until it has run out.
boost::intrusive_ptr<Ovek::SGxPSys> CreateSystem(Ovek::particle_system_manager& group,
                                                 const Ovek::particle_system_definition& definition,
                                                 TVector2<float> position)
{
    boost::intrusive_ptr<Ovek::SGxPSys> node(
        new Ovek::SGxPSys(definition, position, CISpyObjList::kTrailDepth, TVector2<float>(0.0f, 0.0f)));
    // The group holds the node from here on, so a caller may drop the returned reference, as
    // CreateShapedSystem does, or keep it to steer the node, as StepTrail does.
    group.addChild(node.get());
    return node;
}

// A copy of the definition whose emitter covers the size.
void CreateShapedSystem(Ovek::particle_system_manager& group, const Ovek::particle_system_definition& shared,
                        TVector2<float> size, TVector2<float> position)
{
    Ovek::particle_system_definition definition(shared);
    // A definition without an emitter shape has nothing to resize and plays as it is.
    if (definition.emitter.shape)
        definition.emitter.shape->resize(size);
    CreateSystem(group, definition, position);
}

// The middle one of three values, which bounds a value without knowing which limit is the larger:
// for -200, 120 and 824 it is max(-200, min(120, 824)) = 120.
float Median(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Whether the player could click the object now: it is enabled, and if it sits in a close-up, that
// close-up is open. LabelColour depends on this through CountItems.
bool IsFindable(const GameObject& object)
{
    if (!object.IsEnabled())
        return false;
    const GameObjectCloseUp* closeUp = object.GetContainerObject();
    return closeUp == nullptr || closeUp->IsOpen();
}

// The point of a cubic curve at s from 0 to 1. The four weights add up to 1; s = 0 gives p0 and s
// = 1 gives p3, while p1 and p2 just bend the path.
TVector2<float> Bezier(const CISpyObjList::Flight& flight, float s)
{
    const float u = 1.0f - s;
    const float a = u * u * u, b = 3.0f * s * u * u, c = 3.0f * s * s * u, d = s * s * s;
    return TVector2<float>(a * flight.p0.x + b * flight.p1.x + c * flight.p2.x + d * flight.p3.x,
                           a * flight.p0.y + b * flight.p1.y + c * flight.p2.y + d * flight.p3.y);
}

} // namespace

// Settings come in layers: the built-in values, then the application properties read here, then
// the Properties element of the level's file in Load. Each layer passes the earlier value as its
// fallback.
CISpyObjList::CISpyObjList()
    : mParticles(new Ovek::particle_system_manager), mStart(130, 683), mOrdinary(255, 242, 226, 255),
      mComplex(255, 208, 46, 255)
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance())
        mStart = props->GetPoint("GUI_ISPY_StartPos", mStart);
    mColumnWidth = IntProp("GUI_ISPY_DX", mColumnWidth);
    mRows = IntProp("GUI_ISpyRow", mRows);
    mColumns = IntProp("GUI_ISpyCol", mColumns);
    mOrdinary = tesk::GetAppPropColor("GUI_ISpyOrdinaryColor", mOrdinary);
    mComplex = tesk::GetAppPropColor("GUI_ISpyComplexColor", mComplex);
    LookUpFont();
    // From here on finds reach OnCISpyObjIsDone, until the destructor unsubscribes.
    Ovek::Generator<GameEvent_CISpyObj_isDone>::Instance().Subscribe(this, 0);
}

CISpyObjList::~CISpyObjList()
{
    StopEffects();
    UnsubscribeAll();
}

// Must run again whenever mFontId changes. Without a font LineStep answers 0 and Draw shows
// nothing, but the slot states go on stepping.
void CISpyObjList::LookUpFont()
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    // A font that names nothing is told with the level's names.
    mFont = resources != nullptr ? resources->GetFontIfLoaded(mFontId) : nullptr;
}

// Reads the groups into mPending in file order; ArrangeGroups later finds their objects and fills
// the slots. False means the file could not be opened; a list with no groups or objects is
// reported and still answers true.
bool CISpyObjList::Load(Level_Board* level, const nstd::string& folder)
{
    mLevel = level;
    const StringTable* strings =
        level != nullptr && level->Owner() != nullptr ? level->Owner()->GetStringTable() : nullptr;
    // A copy, which LabelText goes on using after loading. The pointer itself is needed below just
    // to tell whether the location had a table: without one, missing group names are not reported.
    mStrings = strings != nullptr ? *strings : StringTable();
    const nstd::string levelName = level != nullptr ? level->GetLevelName() : nstd::string();

    ContentXmlReader reader;
    const tesk::vfs::Path file(folder + kFileName);
    // Kept, along with the line of each item, so that names can be reported with their place after
    // the reader is gone.
    mFile = file.c_str();
    // Only a find-list level reads it, and such a level has one.
    if (!reader.OpenTelling(file, "level's find list"))
        return false;
    reader.Takes({{"", "GameObjects"},
                  {"GameObjects", "Properties"},
                  {"GameObjects", "Group"},
                  {"GameObjects", "BackToLevel"},
                  {"Group", "Object"},
                  {"Properties", "GUI_ISPY_StartPos"},
                  {"Properties", "GUI_ISPY_DX"},
                  {"Properties", "GUI_ISpyRow"},
                  {"Properties", "GUI_ISpyCol"},
                  {"Properties", "GUI_ISpyOrdinaryColor"},
                  {"Properties", "GUI_ISpyComplexColor"},
                  {"Properties", "GUI_ISpyFontName"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        const nstd::string& section = element.GetSection();
        const nstd::string& tag = element.GetValue();
        // The section is the path of the enclosing elements, the tag the element itself.
        if (section == "GameObjects/Properties") {
            int value = 0;
            if (tag == "GUI_ISPY_StartPos") {
                const tesk::vector<int> point = ParseList(reader.Attribute("point", tesk::kNumber));
                // A missing coordinate becomes 0 here rather than keeping the earlier one: "130"
                // gives (130, 0). The integer settings below keep their value when the text is
                // unreadable.
                mStart.x = point.size() > 0 ? point[0] : 0;
                mStart.y = point.size() > 1 ? point[1] : 0;
            } else if (tag == "GUI_ISPY_DX" && ParseInt(reader.Attribute("int", tesk::kNumber), value)) {
                mColumnWidth = value;
            } else if (tag == "GUI_ISpyRow" && ParseInt(reader.Attribute("int", tesk::kNumber), value)) {
                mRows = value;
            } else if (tag == "GUI_ISpyCol" && ParseInt(reader.Attribute("int", tesk::kNumber), value)) {
                mColumns = value;
            } else if (tag == "GUI_ISpyOrdinaryColor") {
                ReadColour(reader.Attribute("rect", tesk::kNumber), mOrdinary);
            } else if (tag == "GUI_ISpyComplexColor") {
                ReadColour(reader.Attribute("rect", tesk::kNumber), mComplex);
            } else if (tag == "GUI_ISpyFontName") {
                mFontId = reader.Attribute("text", tesk::names::kFont);
                // The constructor looked up the default font, so the new id needs its own lookup.
                LookUpFont();
            }
        } else if (section == "GameObjects" && tag == "Group") {
            Group group;
            group.name = reader.Attribute("name", tesk::kText);
            // LabelText shows this text for a group of one item; larger groups look up a text by
            // their count.
            group.text = mStrings.Get(group.name);
            // The label of a group of one is its name's text in the location's strings; a table
            // told not sound (read only up to its fault) tells nothing more.
            std::string where;
            if (strings != nullptr && mStrings.LookUp(group.name, where) == tesk::NameFound::kMissing)
                tesk::ReportNamesNothing(mFile.c_str(), reader.Line(), "find-list group", group.name.c_str(),
                                         "in the location's string table");
            group.imperative = reader.Word("Imperative", kImperativeWords) == kImperativeWords("True");
            // Higher numbers come up earlier; text that is not a number counts as 0.
            group.priority = static_cast<int>(std::strtol(reader.Attribute("Priority", tesk::kNumber).c_str(), nullptr, 10));
            // Later Object elements go to the last pending group, so the group has to be added as
            // soon as its own tag is read.
            mPending.push_back(group);
        } else if (section == "GameObjects" && tag == "BackToLevel") {
            mBackToLevel = reader.Attribute("LevelName", game_names::kLevel);
        } else if (section == "GameObjects/Group" && tag == "Object" && !mPending.empty()) {
            Item item;
            // Looked up with the level's names, once the location's levels are read.
            item.objectId = levelName + "." + reader.Attribute("name", game_names::kObject);
            item.line = reader.Line();
            mPending.back().items.push_back(item);
        }
    }
    // A list without a group leaves nothing to find, and the level cannot be finished.
    if (mPending.empty())
        reader.TellLacking("level's find list", "Group element under GameObjects");
    else if (std::all_of(mPending.begin(), mPending.end(), [](const Group& group) { return group.items.empty(); }))
        reader.TellLacking("level's find list", "Object element under its Group elements");
    // The rows, columns and width divide and multiply the layout: keep them usable.
    mRows = std::max(0, mRows);
    // SlotCentre divides by the columns, so 0 would be fatal there. Zero rows are allowed:
    // ArrangeGroups then adds no slots beyond those of the saved game.
    mColumns = std::max(1, mColumns);
    return true;
}

// ---- Ordering and filling ----

CISpyObjList::Counts CISpyObjList::CountItems(tesk::vector<Item>& items) const
{
    // Sorts the items into done, findable and, uncounted, those still hidden. It also writes: an
    // item whose object is gone or finished is marked found, so it stays done from then on.
    Counts counts;
    for (Item& item : items) {
        if (item.object != nullptr && !item.found && !item.object->IsFinished()) {
            if (IsFindable(*item.object))
                ++counts.findable;
        } else {
            ++counts.done;
            item.found = true;
        }
    }
    return counts;
}

// Ordinary when everything still to be found can be found now. With three items, one done, one
// findable and one in a closed close-up, 1 differs from 3 - 1 = 2, so the label takes the complex
// colour.
Ovek::Color CISpyObjList::LabelColour(const Group& group, const Counts& counts) const
{
    return counts.findable == static_cast<int>(group.items.size()) - counts.done ? mOrdinary : mComplex;
}

void CISpyObjList::ListObjects(Group& group, bool runBlock)
{
    for (Item& item : group.items) {
        // The cast gives null for a missing object and for other kinds of object, and both are
        // skipped.
        if (auto* spy = dynamic_cast<CISpyObj*>(item.object))
            spy->SetInSpyList(runBlock);
    }
}

CISpyObjList::Slot CISpyObjList::MakeSlot(const Group& group, SlotState state) const
{
    Slot slot;
    // Copies the Group part of the slot; the colour is left to the caller.
    static_cast<Group&>(slot) = group;
    slot.state = state;
    slot.phaseTime = 0.0f;
    // Flights run parallel to the items: flight i belongs to item i, which OnCISpyObjIsDone and
    // Update rely on.
    slot.flights.Resize(group.items.size());
    return slot;
}

// Needs the groups from Load and a level whose objects can be found. It shuffles the groups, drops
// the finished ones, brings back the saved rows and then fills the free cells; what remains in
// mPending refills slots as they empty.
void CISpyObjList::ArrangeGroups()
{
    const int n = static_cast<int>(mPending.size());
    // Scaling by the number of groups makes room for a random part that cannot overtake a higher
    // priority: with 4 groups, priority 2 lands in 8 to 11 and priority 1 in 4 to 7. Groups of
    // equal priority change places from game to game.
    for (Group& group : mPending)
        group.priority = group.priority * n + tesk::RandomInt(0, n - 1);
    // Descending, so the front of mPending is the next group to show.
    std::sort(mPending.begin(), mPending.end(),
              [](const Group& a, const Group& b) { return a.priority > b.priority; });

    for (Group& group : mPending) {
        for (Item& item : group.items) {
            item.object = mLevel != nullptr ? mLevel->FindObject(item.objectId) : nullptr;
            // Counted as found, as an object taken out of the level is (its author was told
            // when the level's names were looked up).
            if (item.object == nullptr || item.object->IsFinished())
                item.found = true;
        }
    }
    // Groups with nothing left to find would hold a slot for no reason. A group without items goes
    // too, since all_of is true for an empty range.
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [](const Group& group) {
                                      return std::all_of(group.items.begin(), group.items.end(),
                                                         [](const Item& item) { return item.found; });
                                  }),
                   mPending.end());

    // Slots before this index were there already and keep their colour below.
    const size_t firstNew = mSlots.size();
    // The rows of the saved game come back shown, in the new order, however many they are.
    for (size_t i = 0; i < mPending.size();) {
        Group& group = mPending[i];
        if (std::find(mSavedGroups.begin(), mSavedGroups.end(), group.name) == mSavedGroups.end()) {
            ++i;
            continue;
        }
        const Counts counts = CountItems(group.items);
        ListObjects(group, false);
        if (counts.done < static_cast<int>(group.items.size()))
            mSlots.push_back(MakeSlot(group, SlotState::Shown));
        // The next group moves into index i, so i is not advanced after the removal.
        mPending.erase(mPending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Saved rows count towards the grid: with 3 rows of 4 and 5 rows brought back, up to 7 more
    // groups are shown. If the saved rows already fill it, none are added.
    while (mSlots.size() < static_cast<size_t>(mRows * mColumns) && !mPending.empty()) {
        ListObjects(mPending.front(), true);
        mSlots.push_back(MakeSlot(mPending.front(), SlotState::Shown));
        mPending.erase(mPending.begin());
    }
    // Runs after ListObjects has been called for the new groups, so the counts reflect its effect
    // on the objects.
    for (size_t i = firstNew; i < mSlots.size(); ++i) {
        const Counts counts = CountItems(mSlots[i].items);
        mSlots[i].colour = LabelColour(mSlots[i], counts);
    }
}

// ---- Layout ----

int CISpyObjList::LineStep() const
{
    return mFont ? mFont->mHeight + mFont->mVertPadding + mFont->mLineSpacing : 0;
}

// Slots fill the grid row by row from mStart, its top left corner. With 4 columns of 200, a line
// step of 20 and mStart (130, 683), index 6 is column 2 of row 1, centred at (400 + 100 + 130, 20
// + 683 + 10) = (630, 713).
Fendle::TPoint<int> CISpyObjList::SlotCentre(size_t index) const
{
    const int i = static_cast<int>(index);
    const int line = LineStep();
    return Fendle::TPoint<int>((i % mColumns) * mColumnWidth + mColumnWidth / 2 + mStart.x,
                               (i / mColumns) * line + mStart.y + line / 2);
}

// A group of one shows its own text. A larger one shows the number left and the text stored for
// that number: "coin" with three items, one found 3 seconds ago, gives k = 1, r = 2, the key
// "coin_2" and a label starting with "2 ".
nstd::string CISpyObjList::LabelText(const Slot& slot) const
{
    if (slot.items.size() == 1)
        return slot.text;
    int k = 0;
    for (size_t i = 0; i < slot.items.size(); ++i) {
        // A time of -1 marks an item without a flight, such as one finished before the list was
        // shown; it leaves the count at once, while a fresh find waits for kCountDropSeconds.
        const float time = i < slot.flights.size() ? slot.flights[i].time : -1.0f;
        if (slot.items[i].found && (time == -1.0f || time > kCountDropSeconds))
            ++k;
    }
    // At least 1, so the label does not change to 0 while the last find is being struck through
    // and faded.
    const int r = std::max(1, static_cast<int>(slot.items.size()) - k);
    char key[256];
    std::snprintf(key, sizeof key, "%s_%d", slot.name.c_str(), r);
    char label[512];
    std::snprintf(label, sizeof label, "%d %s", r, mStrings.Get(key).c_str());
    return nstd::string(label);
}

// ---- Finds ----

void CISpyObjList::OnCISpyObjIsDone(const GameEvent_CISpyObj_isDone& record)
{
    // Searches the shown slots, not mPending, for the full "level.object" name, and stops at the
    // first match. An object of another kind is just marked found, without burst, trail or
    // strike-through.
    for (Slot& slot : mSlots) {
        for (size_t i = 0; i < slot.items.size(); ++i) {
            Item& item = slot.items[i];
            if (item.objectId != record.name)
                continue;
            if (item.object != nullptr && item.object->Kind() == kSpyObj) {
                const Vector3 position = item.object->GetPos();
                TVector2<float> start(position.x, position.y);
                if (const GameObjectCloseUp* closeUp = item.object->GetContainerObject()) {
                    // An object in a close-up has its position relative to that close-up; the
                    // burst and the trail need it on the screen.
                    start.x += static_cast<float>(closeUp->GetLeft());
                    start.y += static_cast<float>(closeUp->GetTop());
                }
                Flight& flight = slot.flights[i];
                flight.start = start;
                // Moves the time off -1, which lets Update step the trail from the next frame on.
                flight.time = 0.0f;
                PlayFoundBurst(*item.object, start);
                // A second find in the same slot starts the strike-through again from the
                // beginning, whatever state the slot was in.
                slot.state = SlotState::JustFound;
                slot.phaseTime = 0.0f;
            }
            item.found = true;
            return;
        }
    }
}

// For an object that leaves the level without a find. The items hold plain pointers that
// CountItems follows every frame, so this has to run before the object is destroyed. No flight is
// started, so the count drops immediately.
void CISpyObjList::MarkFound(GameObject& object)
{
    auto markFirst = [&object](tesk::vector<Item>& items) {
        for (Item& item : items) {
            if (item.object == &object) {
                item.found = true;
                item.object = nullptr;
                return true;
            }
        }
        return false;
    };
    for (Group& group : mPending) {
        if (markFirst(group.items))
            break;
    }
    for (Slot& slot : mSlots) {
        if (markFirst(slot.items))
            break;
    }
}

void CISpyObjList::PlayFoundBurst(GameObject& object, TVector2<float> at)
{
    const Ovek::particle_system_definition* definition = FindParticles("PS_ISPY");
    if (definition == nullptr)
        return;
    // The emitter is stretched over the object's rectangle, so large objects burst over a larger
    // area.
    const Fendle::TRect<int32_t> rect = object.GetRect();
    CreateShapedSystem(*mParticles, *definition,
                       TVector2<float>(static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight)), at);
}

// The burst covers the label as it will read now, so the caller passes the text after the slot or
// its count has changed.
void CISpyObjList::PlayNewTaskBurst(size_t index, const nstd::string& label)
{
    const Ovek::particle_system_definition* definition = FindParticles("PS_NEW_TASK");
    if (definition == nullptr)
        return;
    const float width = mFont ? static_cast<float>(mFont->StringWidth(label)) : 0.0f;
    const Fendle::TPoint<int> centre = SlotCentre(index);
    CreateShapedSystem(*mParticles, *definition, TVector2<float>(width, static_cast<float>(LineStep())),
                       TVector2<float>(static_cast<float>(centre.x), static_cast<float>(centre.y)));
}

void CISpyObjList::StopEffects()
{
    for (Slot& slot : mSlots) {
        for (Flight& flight : slot.flights) {
            // Emission stops before the reference is dropped, because the group still holds the
            // node and lets its last particles run out.
            if (flight.trail)
                flight.trail->stop_emission();
            flight.trail.reset();
        }
    }
}

// Group names are enough, since ArrangeGroups picks the saved rows out by name. The order of the
// slots is not restored: the rows come back in the newly shuffled order.
void CISpyObjList::Save(LevelState& record) const
{
    record.SpyList.clear();
    for (const Slot& slot : mSlots)
        record.SpyList.push_back(slot.name);
}

// ---- Per frame ----

void CISpyObjList::StepTrail(size_t index, Flight& flight, float dt)
{
    // Goes on growing after the trail has ended, because LabelText compares it with
    // kCountDropSeconds.
    flight.time += dt;
    if (flight.time >= 0.0f && flight.time <= kTrailSeconds) {
        // The trail is made on the first step inside the window, and its curve is fixed then;
        // later steps just move it.
        if (!flight.trail) {
            const Ovek::particle_system_definition* definition = FindParticles("PS_ISPY_TRACK");
            if (definition == nullptr)
                return;
            flight.trail = CreateSystem(*mParticles, *definition, flight.start);
            const Fendle::TPoint<int> centre = SlotCentre(index);
            flight.p0 = flight.start;
            flight.p3 = TVector2<float>(static_cast<float>(centre.x), static_cast<float>(centre.y));
            const float d = std::hypot(flight.p0.x - flight.p3.x, flight.p0.y - flight.p3.y);
            // The first control point lies level with the find, 30% of the distance towards the
            // slot's side. From (200, 300) to (600, 700) d is about 566, so side is +170 and p1 is
            // (370, 300).
            const float side = flight.p3.x < flight.p0.x ? -0.3f * d : 0.3f * d;
            flight.p1 = TVector2<float>(flight.p0.x + Median(-flight.p0.x, side, kScreenWidth - flight.p0.x),
                                        flight.p0.y);
            flight.p2 = TVector2<float>(flight.p3.x,
                                        flight.p3.y + Median(-flight.p3.y, -0.4f * d, flight.p3.y - kScreenHeight));
            // Longer ways take longer: 566 pixels give 566 * 1.1 / 1280, about 0.49 s. The lower
            // bound also keeps the division below from dividing by zero when the find lies right
            // on the slot.
            flight.duration = std::clamp(d * 1.1f / kScreenDiagonal, 0.1f, 1.1f);
            flight.elapsed = 0.0f;
        }
        flight.elapsed = std::clamp(flight.elapsed + dt, 0.0f, flight.duration);
        const float t = flight.elapsed / flight.duration;
        // Eases in and out: t = 0.25 gives 0.156, 0.5 gives 0.5, and the ends stay at 0 and 1.
        const float s = 3.0f * t * t - 2.0f * t * t * t;
        flight.trail->set_position(Bezier(flight, s));
        return;
    }
    if (!flight.trail)
        return;
    // Past the window the node stops emitting but stays referenced until its last particle is
    // gone.
    if (flight.trail->live_count() == 0)
        flight.trail.reset();
    else
        flight.trail->stop_emission();
}

// Moves a slot through its timed states. Shown has no case here: a slot leaves it through a find
// in OnCISpyObjIsDone. Expects Update to have added the frame time and counted the items first.
void CISpyObjList::StepState(size_t index, bool complete)
{
    Slot& slot = mSlots[index];
    auto next = [&slot](SlotState state) {
        slot.state = state;
        // Restarting at 0 lets each state measure its own time, and Draw derives fades and line
        // length from it.
        slot.phaseTime = 0.0f;
    };
    switch (slot.state) {
    case SlotState::Appearing:
        if (slot.phaseTime >= kAppearSeconds)
            next(SlotState::Shown);
        break;
    case SlotState::JustFound:
        if (slot.phaseTime >= kFoundSeconds)
            next(SlotState::StrikingThrough);
        break;
    case SlotState::StrikingThrough:
        if (slot.phaseTime >= kStrikeSeconds)
            next(SlotState::StruckThrough);
        break;
    case SlotState::StruckThrough:
        if (slot.phaseTime < kStruckSeconds)
            break;
        // With items left, the label returns to Shown with its new count and a burst; otherwise
        // the row fades out to make room.
        if (complete) {
            next(SlotState::Disappearing);
        } else {
            PlayNewTaskBurst(index, LabelText(slot));
            next(SlotState::Shown);
        }
        break;
    case SlotState::Disappearing:
        if (slot.phaseTime >= kFadeSeconds) {
            // A fresh slot drops the old group's name, object pointers and trails, while the
            // colour and the number of items carry over.
            Slot empty;
            empty.items.Resize(slot.items.size());
            empty.flights.Resize(slot.items.size());
            empty.colour = slot.colour;
            slot = empty;
            next(SlotState::Empty);
        }
        break;
    case SlotState::Empty:
        // With no groups pending the slot stays Empty for good, which is what IsDone waits for.
        if (slot.phaseTime >= kEmptySeconds && !mPending.empty()) {
            // Copied, because the erase below destroys the front element.
            Group group = mPending.front();
            mPending.erase(mPending.begin());
            ListObjects(group, false);
            const Counts counts = CountItems(group.items);
            slot = MakeSlot(group, SlotState::Appearing);
            slot.colour = LabelColour(slot, Counts{counts.findable, 0});
            PlayNewTaskBurst(index, LabelText(slot));
        }
        break;
    default:
        break;
    }
}

// Waits for the last row to finish fading, not just for the last find.
bool CISpyObjList::IsDone() const
{
    return mPending.empty() &&
           std::all_of(mSlots.begin(), mSlots.end(), [](const Slot& slot) { return slot.state == SlotState::Empty; });
}

void CISpyObjList::Update(float dt)
{
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Slot& slot = mSlots[i];
        // Counted before anything else, since this marks items found whose objects finished on
        // their own, and both the colour and the state step use the result.
        const Counts counts = CountItems(slot.items);
        const bool complete = counts.done == static_cast<int>(slot.items.size());
        for (size_t j = 0; j < slot.flights.size() && j < slot.items.size(); ++j) {
            Flight& flight = slot.flights[j];
            if (slot.items[j].found && flight.time != -1.0f)
                StepTrail(i, flight, dt);
        }
        const Ovek::Color colour = LabelColour(slot, counts);
        // Draw writes its fade into the slot's alpha, so this comparison also puts the configured
        // alpha back.
        if (colour.r != slot.colour.r || colour.g != slot.colour.g || colour.b != slot.colour.b ||
            colour.a != slot.colour.a)
            slot.colour = colour;
        slot.phaseTime += dt;
        StepState(i, complete);
    }
}

void CISpyObjList::Draw(Fendle::Graphics& g)
{
    if (!mFont)
        return;
    g.SetFont(mFont.get());
    const int line = LineStep();
    // The padding and line spacing, which go above the text within its row.
    const int offset = line - mFont->mHeight;
    const int ascent = mFont->mAscent;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        Slot& slot = mSlots[i];
        if (slot.state == SlotState::Empty)
            continue;
        const nstd::string label = LabelText(slot);
        const Fendle::TPoint<int> centre = SlotCentre(i);
        float alpha = 255.0f;
        // The phase time serves directly as the fraction, which fits because kAppearSeconds is 1:
        // after 0.4 s alpha is 102.
        if (slot.state == SlotState::Appearing)
            alpha = slot.phaseTime * 255.0f;
        else if (slot.state == SlotState::Disappearing)
            alpha = (1.0f - slot.phaseTime / kFadeSeconds) * 255.0f;
        // The clamp covers a frame that runs past the end of a fade. The alpha of the configured
        // colour has no effect on the drawn label.
        slot.colour.a = std::clamp(static_cast<int>(alpha), 0, 255);
        g.SetColor(slot.colour);
        const int width = mFont->StringWidth(label);
        const int x = centre.x - width / 2;
        // The top of the row plus the spacing and the ascent: with a line step of 20, a font
        // height of 16 and an ascent of 12, the baseline is 4 + 12 = 16 below the top.
        const int baseline = centre.y - line / 2 + offset + ascent;
        g.DrawString(label, x, baseline);
        // Depends on the order of the SlotState values: those with a line must lie from
        // StrikingThrough to Disappearing, and the others outside that range.
        if (slot.state < SlotState::StrikingThrough || slot.state > SlotState::Disappearing)
            continue;
        Ovek::Color strike = kStrikeColour;
        strike.a = slot.colour.a;
        g.SetColor(strike);
        const int x0 = x - 10;
        const int y = baseline - (offset + ascent) / 2;
        const float k = slot.state == SlotState::StrikingThrough ? 2.0f * slot.phaseTime : 1.0f;
        // The line reaches 10 pixels past the label on both sides. For a label 100 wide at x = 300
        // it starts at 290; 0.25 s into the strike k is 0.5, so it ends at 290 + 60 = 350, and at
        // 410 when complete.
        const int x1 = static_cast<int>(static_cast<float>(width + 20) * k + static_cast<float>(x0));
        g.DrawLine(static_cast<float>(x0), static_cast<float>(y), static_cast<float>(x1), static_cast<float>(y));
        // A second line one pixel lower makes the stroke two pixels thick.
        g.DrawLine(static_cast<float>(x0), static_cast<float>(y + 1), static_cast<float>(x1),
                   static_cast<float>(y + 1));
    }
}
