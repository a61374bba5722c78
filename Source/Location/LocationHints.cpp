// The location's hint pointers and light, and the hint search over its levels and belt.
#include "Location/LocationHints.h"

#include "GAME/Level_Board.h"
#include "GameObjects/BLOCKER_OBJ.h"
#include "Location/LocationBoard.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/misc/AppProps.h"

// The light is made only when the application properties exist and switch OrbMode on. Otherwise
// mLight stays empty, so code that uses it tests it first, while both pointers exist from the
// start.
LocationHints::LocationHints(LocationBoard& board) : mBoard(board), mHint(new Hint), mTips(new Dorrin)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    if (props != nullptr && props->GetBool("OrbMode", false))
        mLight = new OrbLight;
}

LocationHints::~LocationHints() = default;

void LocationHints::UseHint()
{
    // The search object lives for this one call and gets this object as its host. What it learns
    // of levels, belt and hint state comes through the lookups below, and ShowPointer, ClosePopup
    // and CloseOtherContainers let it act on the result.
    HintSearch(*this).UseHint();
}

// The steps run from the least to the most restricted: the light follows the mouse even over a
// puzzle, the hint pointer stops for a puzzle, and the tips also stop for a find list or a busy
// hint pointer. Only the light heeds paused.
void LocationHints::Update(float seconds, TVector2<float> mouse, bool paused)
{
    if (mLight && !paused)
        mLight->AimAt(mouse);
    // An open popup counts as the current level here, so a puzzle popup halts both pointers even
    // when the level beneath it is no puzzle.
    Level_Board* level = mBoard.GetCurrentLevel();
    if (level == nullptr || level->Puzzle().mode)
        return;
    mHint->Update(seconds);
    // The tips wait while the player's pointer shows something, and find lists have none.
    if (mHint->GetState() != Hint::kIdle || level->Desc().i_spy)
        return;
    mTips->Update(seconds);
    // Reached only while the tips may run, so seconds that pass during a hint, a puzzle or a find
    // list are not handed to TipDue.
    if (mTips->TipDue(seconds))
        level->RefreshHints(false);
}

// Clears both pointers; the light keeps its state.
void LocationHints::Reset()
{
    mHint->Reset();
    mTips->Reset();
}

// The two flags work apart, so a caller can draw pointers and light in separate passes. In one
// call the light comes last and lies over the pointers.
void LocationHints::Draw(Ovek::SGxWidgetBase& board, Fendle::Graphics& graphics, bool drawLight, bool drawPointers)
{
    // The cast gives both entries the one type the list needs; the hint is drawn before the tip.
    for (Hint* pointer : {mHint.get(), static_cast<Hint*>(mTips.get())}) {
        if (!drawPointers)
            break;
        if (!pointer->JumpGroup().children().empty())
            board.drawScene(graphics, &pointer->JumpGroup());
        if (!pointer->Group().children().empty())
            board.drawScene(graphics, &pointer->Group());
    }
    if (drawLight && mLight && mLight->IsOn())
        board.drawScene(graphics, &mLight->Group());
}

// Keeps the order of Draw, the jump group first. A group that is empty at the time of this call is
// not added, even if it fills later.
void LocationHints::AddPointerScenes(Ovek::SGxVecGroup& group, Hint& pointer)
{
    if (!pointer.JumpGroup().children().empty())
        group.addChild(&pointer.JumpGroup());
    if (!pointer.Group().children().empty())
        group.addChild(&pointer.Group());
}

// Ordinary levels are searched before popups, so an ordinary level wins if a popup shares its
// name. A level already marked destroyed is still found here, although GetLevelNames leaves it
// out.
Level_Board* LocationHints::FindLevel(const nstd::string& name) const
{
    for (const auto* list : {&mBoard.Levels(), &mBoard.Popups()})
        for (const Level_BoardPtr& level : *list)
            if (level && level->GetLevelName() == name)
                return level.get();
    return nullptr;
}

nstd::string LocationHints::GetCurrentLevel()
{
    Level_Board* level = mBoard.GetCurrentLevel();
    return level != nullptr ? level->GetLevelName() : nstd::string();
}

// Looks beneath an open popup: with popup B open over level A, GetCurrentLevel gives B and this
// gives A.
nstd::string LocationHints::GetShownOrdinaryLevel()
{
    Level_Board* level = mBoard.GetActiveLevel();
    return level != nullptr ? level->GetLevelName() : nstd::string();
}

tesk::vector<nstd::string> LocationHints::GetLevelNames()
{
    tesk::vector<nstd::string> names;
    for (const auto* list : {&mBoard.Levels(), &mBoard.Popups()})
        for (const Level_BoardPtr& level : *list)
            if (level && !level->IsDestroyed())
                names.push_back(level->GetLevelName());
    return names;
}

// An unknown name answers false, here and in the two tests that follow, so false does not prove
// that the level exists.
bool LocationHints::IsPopup(const nstd::string& level)
{
    Level_Board* board = FindLevel(level);
    return board != nullptr && board->IsPopup();
}

bool LocationHints::IsPuzzleMode(const nstd::string& level)
{
    Level_Board* board = FindLevel(level);
    return board != nullptr && board->Puzzle().mode;
}

bool LocationHints::IsFindListLevel(const nstd::string& level)
{
    Level_Board* board = FindLevel(level);
    return board != nullptr && board->Desc().i_spy;
}

nstd::string LocationHints::GetLevelFolder(const nstd::string& level)
{
    Level_Board* board = FindLevel(level);
    return board != nullptr ? board->GetLevelFolder() : nstd::string();
}

// The pointers are borrowed from the level's own list and keep no object alive. An unknown level
// gives the same empty list as a level without objects.
tesk::vector<GameObject*> LocationHints::GetObjects(const nstd::string& level)
{
    tesk::vector<GameObject*> objects;
    if (Level_Board* board = FindLevel(level))
        for (const GameObjectPtr& object : board->Objects())
            objects.push_back(object.get());
    return objects;
}

tesk::vector<GameObject*> LocationHints::GetBlockers(const nstd::string& level)
{
    tesk::vector<GameObject*> blockers;
    // The cast also accepts types derived from BLOCKER_OBJ; the level's object order is kept.
    for (GameObject* object : GetObjects(level))
        if (dynamic_cast<BLOCKER_OBJ*>(object) != nullptr)
            blockers.push_back(object);
    return blockers;
}

void LocationHints::CollectHintPoints(const nstd::string& level, HintPointList& points, HintSearchContext context)
{
    // For an unknown level the caller's points stay as they were.
    if (Level_Board* board = FindLevel(level))
        board->CollectHintPoints(points, context);
}

// The belt is the in-game screen's: a location played alone has none.
bool LocationHints::HasBelt() { return mBoard.GetOwner() != nullptr && mBoard.GetOwner()->HasBelt(); }

tesk::vector<HintSearchHost::BeltItem> LocationHints::GetBeltItems()
{
    // HasBelt also covers a missing owner, so it has to be asked before the owner is used; the
    // other belt calls rely on the same test.
    return HasBelt() ? mBoard.GetOwner()->GetBeltItems() : tesk::vector<BeltItem>();
}

int LocationHints::GetBeltSlotWidth() { return HasBelt() ? mBoard.GetOwner()->GetBeltSlotWidth() : 0; }

bool LocationHints::IsBeltItemInView(const nstd::string& id)
{
    return HasBelt() && mBoard.GetOwner()->IsBeltItemInView(id);
}

float LocationHints::ScrollBeltToItem(const nstd::string& id)
{
    // 0 stands for no belt but could also be a real position, so only HasBelt tells the two apart.
    return HasBelt() ? mBoard.GetOwner()->ScrollBeltToItem(id) : 0.0f;
}

bool LocationHints::HasHintState() { return mBoard.GetLocationHint().GetCurrentState() != nullptr; }

nstd::string LocationHints::GetHintStateLevel()
{
    // The state is fetched anew on each call and may be null; the getters then answer with an
    // empty value, or false for the spending of a hint.
    const HintStateRecord* state = mBoard.GetLocationHint().GetCurrentState();
    return state != nullptr ? state->level : nstd::string();
}

tesk::vector<nstd::string> LocationHints::GetHintStateObjects()
{
    const HintStateRecord* state = mBoard.GetLocationHint().GetCurrentState();
    return state != nullptr ? state->objects : tesk::vector<nstd::string>();
}

tesk::vector<nstd::string> LocationHints::GetHintStateDialogs()
{
    const HintStateRecord* state = mBoard.GetLocationHint().GetCurrentState();
    return state != nullptr ? state->dialogs : tesk::vector<nstd::string>();
}

bool LocationHints::HintStateSpendsHint()
{
    const HintStateRecord* state = mBoard.GetLocationHint().GetCurrentState();
    return state != nullptr && state->spend_hint;
}

// The empty name makes ShowPopup skip its closing update of the display and the sliding panel.
// Nothing closes while a level is pending or a transition runs.
void LocationHints::ClosePopup() { mBoard.ShowPopup(nstd::string(), false); }

void LocationHints::ShowPointer(const HintPointPtr& point, bool findListLevel) { mHint->Show(point, findListLevel); }

// The close-ups the hint does not lead through go at once, and the pointer keeps what it
// has just begun to show.
void LocationHints::CloseOtherContainers(const nstd::string& level, const tesk::vector<nstd::string>& names)
{
    if (Level_Board* board = FindLevel(level))
        board->CloseOtherContainers(names);
}

// ---- The location board's hint and light operations ----

void LocationBoard::UseHint()
{
    if (mHints)
        mHints->UseHint();
}

void LocationBoard::ResetHints()
{
    if (mHints)
        mHints->Reset();
}

// Null has two causes, no hints object or a light that was never made, so callers must test the
// result.
OrbLight* LocationBoard::GetOrbLight() const { return mHints ? mHints->GetLight() : nullptr; }

Dorrin* LocationBoard::GetTipPointer() const { return mHints ? mHints->GetTips() : nullptr; }

void LocationBoard::ShowTip(const HintPointPtr& point)
{
    // False is passed where ShowPointer passes its find-list flag; Update gives the tips no time
    // on find-list levels.
    if (mHints)
        mHints->GetTips()->Show(point, false);
}

tesk::vector<LevelBoardOwner::BeltSpot> LocationBoard::GetBeltSpots() const
{
    tesk::vector<BeltSpot> spots;
    if (!mHints || !mHints->HasBelt())
        return spots;
    // One width serves every spot, so it is read once before the loop.
    const int size = mHints->GetBeltSlotWidth();
    for (const HintSearchHost::BeltItem& item : mHints->GetBeltItems()) {
        BeltSpot spot;
        spot.id = item.id;
        spot.x = item.x;
        spot.y = item.y;
        spot.size = size;
        spots.push_back(spot);
    }
    return spots;
}

// On false both outputs keep their old contents, so the caller must test the result before reading
// them. This works without mHints, since the state belongs to the board.
bool LocationBoard::GetHintState(nstd::string& level, tesk::vector<nstd::string>& objects) const
{
    const HintStateRecord* state = mLocationHint.GetCurrentState();
    if (state == nullptr)
        return false;
    level = state->level;
    objects = state->objects;
    return true;
}
