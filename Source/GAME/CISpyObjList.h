// CISpyObjList: the find list of a hidden-object level: a grid of labels, one per group of
// find-list objects still to find, in priority order. A find plays a burst on the object and
// a trail to its label, strikes the label through, and either lowers its count or fades it
// out for the next waiting group.
#pragma once

#include "Events/GameEventRecords.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/particle_system_manager.h"
#include "tesk/core/Color.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Font;
class Graphics;
} // namespace Fendle

class GameObject;
class LevelState;
class Level_Board;

class CISpyObjList : public Ovek::Subscriber<GameEvent_CISpyObj_isDone> {
public:
    static constexpr const char* kFileName = "ISpy.xml";
    static constexpr float kTrailDepth = -200.0f;

    struct Item {
        nstd::string objectId;  // the object's full name
        int line = 0;           // of its element in the list's file
        bool found = false;
        GameObject* object = nullptr;  // bound by ArrangeGroups
    };
    struct Group {
        nstd::string name;
        tesk::vector<Item> items;
        nstd::string text;
        bool imperative = false;
        int priority = 0;
    };
    struct Flight {
        float time = -1.0f;  // seconds since the find; -1 while there is none
        boost::intrusive_ptr<Ovek::SGxPSys> trail;
        TVector2<float> start{0.0f, 0.0f};
        TVector2<float> p0{0.0f, 0.0f}, p1{0.0f, 0.0f}, p2{0.0f, 0.0f}, p3{0.0f, 0.0f};
        float duration = 0.0f;
        float elapsed = 0.0f;
    };
    // The life of a slot's label, in the order it runs; a struck-through label shows again
    // when its group has more to find, else it fades and the slot waits for the next group.
    enum class SlotState : int {
        Appearing = 0,
        Shown = 1,
        JustFound = 2,
        StrikingThrough = 3,
        StruckThrough = 4,
        Disappearing = 5,
        Empty = 6,
    };
    struct Slot : Group {
        float phaseTime = 0.0f;
        Ovek::Color colour;
        tesk::vector<Flight> flights;
        SlotState state = SlotState::Shown;
    };

    CISpyObjList();
    ~CISpyObjList() override;
    CISpyObjList(const CISpyObjList&) = delete;
    CISpyObjList& operator=(const CISpyObjList&) = delete;

    // Reads the folder's "ISpy.xml" (layout and groups); false when it cannot be opened.
    bool Load(Level_Board* level, const nstd::string& folder);
    // The group names the saved game showed ("SpyList"); ArrangeGroups shows them again.
    void SetSavedGroups(const tesk::vector<nstd::string>& names) { mSavedGroups = names; }
    // Orders the groups, binds their objects, brings back the saved rows and fills the grid.
    void ArrangeGroups();
    void Update(float dt);
    void Draw(Fendle::Graphics& g);
    boost::intrusive_ptr<Ovek::particle_system_manager> GetParticleManager() const { return mParticles; }
    void OnEvent(GameEvent_CISpyObj_isDone& record) override { OnCISpyObjIsDone(record); }
    void OnCISpyObjIsDone(const GameEvent_CISpyObj_isDone& record);
    // The level removes the object: its items count as found, without effects.
    void MarkFound(GameObject& object);
    void StopEffects();
    // The shown groups' names into the level's record ("SpyList").
    void Save(LevelState& record) const;

    const nstd::string& GetBackToLevel() const { return mBackToLevel; }
    // Nothing is left to find: no group waits and every label has faded out.
    bool IsDone() const;
    const tesk::vector<Group>& PendingGroups() const { return mPending; }
    const tesk::vector<Slot>& Slots() const { return mSlots; }
    Fendle::TPoint<int> SlotCentre(size_t index) const;
    nstd::string LabelText(const Slot& slot) const;
    Fendle::TPoint<int> StartPosition() const { return mStart; }
    int ColumnWidth() const { return mColumnWidth; }
    int Rows() const { return mRows; }
    int Columns() const { return mColumns; }
    const Ovek::Color& OrdinaryColour() const { return mOrdinary; }
    const Ovek::Color& ComplexColour() const { return mComplex; }
    const nstd::string& FontId() const { return mFontId; }

private:
    struct Counts {
        int findable = 0;
        int done = 0;
    };
    void LookUpFont();
    Counts CountItems(tesk::vector<Item>& items) const;
    Ovek::Color LabelColour(const Group& group, const Counts& counts) const;
    void ListObjects(Group& group, bool runBlock);
    Slot MakeSlot(const Group& group, SlotState state) const;
    int LineStep() const;
    void PlayFoundBurst(GameObject& object, TVector2<float> at);
    void PlayNewTaskBurst(size_t index, const nstd::string& label);
    void StepTrail(size_t index, Flight& flight, float dt);
    void StepState(size_t index, bool complete);

    Level_Board* mLevel = nullptr;
    boost::intrusive_ptr<Ovek::particle_system_manager> mParticles;
    boost::intrusive_ptr<Fendle::Font> mFont;
    StringTable mStrings;
    tesk::vector<Group> mPending;
    tesk::vector<Slot> mSlots;
    tesk::vector<nstd::string> mSavedGroups;
    nstd::string mBackToLevel;
    Fendle::TPoint<int> mStart;
    int mColumnWidth = 280;
    int mRows = 3;
    int mColumns = 3;
    Ovek::Color mOrdinary;
    Ovek::Color mComplex;
    nstd::string mFontId = "FONT_SPY_OBJ_LIST";
    // The list's file as the content names it, for the names in it that name nothing.
    nstd::string mFile;
};
