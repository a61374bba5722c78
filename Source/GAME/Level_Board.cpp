// The level board: construction, finishing, event handlers and location operations.
#include "GAME/Level_Board.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "Events/Screen.h"
#include "GAME/CISpyObjList.h"
#include "GAME/LevelNames.h"
#include "GAME/Level_Cursor.h"
#include "GAME/LocationLoadProgress.h"
#include "GAME/Penalty.h"
#include "GameObjects/DevelopObjectControl.h"
#include "GameObjects/GameObjectFactory.h"
#include "GameObjects/ObjectSoundPlayer.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/InfoWindow.h"
#include "Misc/ObjectContainers.h"
#include "Profile/LevelState.h"
#include "Profile/ProfileManager.h"
#include "Settings/Settings.h"
#include "sqwrap/ScriptLock.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <cstdio>

namespace {

// LoadGameObjects passes the same flags to the quiet test for a content file and to the call that
// opens it, so both look in the same places. Change them together or the test may answer for a
// different file.
constexpr uint32_t kContentOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// The popup's opening fade: from clear to this black over this time.
constexpr int kPopupFadeAlpha = 160;
constexpr float kPopupFadeSeconds = 0.3f;

// One maker serves every level. The local static is built on first use, so it doesn't depend on
// the order in which other globals are set up. Set it before levels are read: ReadScriptObj makes
// no script while it is empty.
Level_Board::ScriptMaker& TheScriptMaker()
{
    static Level_Board::ScriptMaker maker;
    return maker;
}

// The text before the first "." (the whole name without one).
nstd::string LevelPart(const nstd::string& name)
{
    // Full names join the level and the object with a dot, so "cellar.lamp" gives "cellar", and
    // plain "cellar" gives itself. The ChangeState and setDone handlers compare this part with
    // their own level name.
    const size_t dot = name.find('.');
    return dot == nstd::string::npos ? name : name.SubString(0, dot);
}

// Tells whether the property holds text, not what the text says: a value of "0" counts as set too.
// Without application properties the answer is false.
bool AppPropText(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && !props->GetString(key, nstd::string()).empty();
}

// The board is a subscriber to many event types and a generator of a few of them, so a call such
// as UnsubscribeAll must first choose one base. This picks the subscriber side; the generator side
// is cast out by hand where it is needed.
template <class T>
Ovek::Subscriber<T>* As(Level_Board* board)
{
    return static_cast<Ovek::Subscriber<T>*>(board);
}

// Joins the board to the game-wide generator of T. The destructor has to drop each subscription
// made this way, so a new event type needs a line there too.
template <class T>
void SubscribeGlobal(Level_Board* board)
{
    Ovek::Generator<T>::Instance().Subscribe(As<T>(board), 0);
}

} // namespace

// Replaces the maker for levels read from now on; scripts already made stay as they are.
void Level_Board::SetScriptMaker(ScriptMaker maker)
{
    TheScriptMaker() = std::move(maker);
}

// Reads the level's content but builds no close-ups, scene position or subscriptions.
// FinishLoading does that later, and BindBoardAnimas adds the visuals. The board works without an
// owner: the folder then has no location part, and there is no string table and no saved record.
Level_Board::Level_Board(LevelBoardOwner* owner, const LevelDesc& desc)
    : mOwner(owner), mDesc(desc), mSelection(new GameObj_SelectionManager),
      mSceneGroup(new Ovek::SGxVecGroup())
{
    // The path from the description doubles as the level's name: it qualifies object names, keys
    // the saved record and is what events are matched against.
    mContent.levelName = mDesc.path;
    const nstd::string locationFolder = mOwner != nullptr ? mOwner->GetLocationFolder() : nstd::string();
    mContent.levelFolder = VFS::AddSlash(locationFolder + mDesc.path);
    if (mOwner != nullptr) {
        if (const StringTable* strings = mOwner->GetStringTable())
            mContent.levelTitle = strings->GetString(mContent.levelName);
    }
    // While this collector lives, the names the content refers to gather in mNames. They wait
    // there for ResolveNames, since an object may be named before it has been read.
    tesk::CollectNames collect(mNames);
    LoadGameObjects();
}

// Takes the level apart from the outside in: close-ups and sounds first, then the subscriptions in
// both directions, and last the objects' places in the selection manager.
Level_Board::~Level_Board()
{
    mFindList.reset();
    // Objects forget their close-up before mContainers is cleared below, so none is left pointing
    // at a container that has gone.
    for (const GameObjectPtr& object : mObjects)
        object->SetContainerObject(nullptr);
    // An open close-up is a child widget of the board and must leave it before the list lets go of
    // the container.
    for (const ContainerPtr& container : mContainers) {
        if (HasWidget(container.get()))
            RemoveWidget(container.get());
    }
    mContainers.clear();
    ForEachSoundSet([](ObjectSoundPlayer& sounds) { sounds.StopAll(); });
    if (mAmbient)
        mAmbient->Stop(0.0f);
    mAmbient.reset();
    mSelection->DetachFromSelectedObj();
    if (mCloseButton && HasWidget(mCloseButton.get()))
        RemoveWidget(mCloseButton.get());
    // From here on the board hears no events. The types match those joined in SubscribeEvents and
    // SetActive; UnsubscribeAll is called whether or not a subscription stands, so a board whose
    // loading was stopped early takes the same path.
    As<gamelib::event::GameUpdate>(this)->UnsubscribeAll();
    As<GameEvent_Container>(this)->UnsubscribeAll();
    As<GameEvent_SkipPoint>(this)->UnsubscribeAll();
    As<GameEvent_Destroy>(this)->UnsubscribeAll();
    As<GameEvent_OnDlgTxtFinish>(this)->UnsubscribeAll();
    As<GameEvent_setPhoto>(this)->UnsubscribeAll();
    As<GameEvent_SwitchTutorial>(this)->UnsubscribeAll();
    As<GameEvent_CursorMode>(this)->UnsubscribeAll();
    As<GameEvent_stateHaseBeenChanged>(this)->UnsubscribeAll();
    As<GameEvent_SetPuzzleMode>(this)->UnsubscribeAll();
    As<GameEvent_ChangeDifficulty>(this)->UnsubscribeAll();
    As<GameEvent_ChangeState>(this)->UnsubscribeAll();
    As<GameEvent_setDone>(this)->UnsubscribeAll();
    // The other direction: objects subscribed to the board's own generators in LinkObjects are let
    // go here, before the objects themselves.
    static_cast<Ovek::Generator<gamelib::event::GameUpdate>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Generator<GameEvent_ChangeState>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Generator<GameEvent_setDone>*>(this)->UnsubscribeAll();
    mGlobalUpdate.UnsubscribeAll();
    // The objects leave the router before they go.
    for (const GameObjectPtr& object : mObjects)
        mSelection->RemoveObject(object->GetName());
}

// ---- Reading the level file ----

void Level_Board::LoadGameObjects()
{
    const nstd::string path = mContent.levelFolder + kContentFile;
    // Every level of the game has its content file: a level without one, or with one that
    // holds no scene, has no objects, and the author is told.
    // Told where the location's description names the level, when it was.
    // Until the file has read: names into the level are not told again.
    mContentSound = false;
    if (mDesc.content_told && !tesk::vfs::Resolve(path.c_str(), kContentOpenFlags))
        return;
    std::shared_ptr<std::istream> stream = OpenContentTelling(tesk::vfs::Path(path), kContentOpenFlags, "level's content");
    if (!stream)
        return;
    VFS::LoaderXml ar(*stream, tesk::vfs::Path(path));
    // A file that does not parse, and stray markup that the reader skipped, have been
    // reported by the reader itself.
    if (ar.HasError())
        return;
    if (!ar.enterNextSection() || !ar.isTag("Scene")) {
        // Markup read past may have swallowed it: the file is told already then.
        if (!ar.Told())
            ReportContentErrorIn(path, "the level's content has no Scene element");
        return;
    }
    mContentSound = true;
    // Both lists borrow raw pointers to objects that mObjects owns. They serve only this reading,
    // to join keys with the objects they are used on once all of them are known.
    tesk::vector<GameObject*> keyObjects;
    tesk::vector<GameObject*> applyObjects;
    // Order in the file matters for some elements: a jigsaw piece is counted only if the jigsaw's
    // own settings have been read into mContent by then.
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (child.isTag("OrbMode")) {
            ReadOrbMode(child);
            return;
        }
        if (child.isTag("CursorMode")) {
            mCursorMode = new gamelib::CursorMode();
            mCursorMode->Load(child, mContent.levelName);
            return;
        }
        if (child.isTag("ScriptObj")) {
            ReadScriptObj(child);
            return;
        }
        if (mContent.Load(child))
            return;
        if (child.isTag("GameObjects"))
            ReadGameObjectsElement(child, keyObjects, applyObjects);
        // Any other element is told when the scene is left (the names above are what it may be).
    });
    // Done after the whole scene is read, because a key may stand in the file before the object it
    // applies to.
    HandKeyLinksToApplyObjects(keyObjects, applyObjects);
}

void Level_Board::ReadScriptObj(VFS::IOArchive& ar)
{
    nstd::string path;
    // A class or file that names nothing is told where the script is made.
    VFS::ReadNameAttr(ar, "path", tesk::kText, path);
    if (path.empty() || !TheScriptMaker())
        return;
    // Levels are read on the location-loading thread: the script machine is entered under
    // its lock, as the main thread enters it.
    Sqwrap::ScriptLock lock;
    mScript = TheScriptMaker()(*this, path);
}

// The player's saved state of this level, found by location name and level name. It is null
// without a profile manager or an owner, and callers test the result before using it; with no
// record, nothing counts as deleted or destroyed.
LevelState* Level_Board::SavedRecord(bool forWrite) const
{
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr || mOwner == nullptr)
        return nullptr;
    UserProfile& profile = profiles->GetCurrentProfileForWrite(forWrite);
    return profile.gameState.GetLevelState(mOwner->GetLocationName(), mContent.levelName);
}

void Level_Board::ReadGameObjectsElement(VFS::IOArchive& ar, tesk::vector<GameObject*>& keyObjects,
                                         tesk::vector<GameObject*>& applyObjects)
{
    // Without a "rect" the level covers the whole screen from its top left corner, and neither the
    // centring below nor a popup's zoom fader applies.
    Fendle::TRect<int> rect(0, 0, kScreenWidth, kScreenHeight);
    if (VFS::TryReadRectAttr(ar, "rect", rect)) {
        if (mDesc.popup) {
            Fendle::TPoint<int> start(0, 0);
            const bool started = VFS::TryReadPointAttr(ar, "open_start_pos", start);
            mPopupFader = std::make_unique<ZoomFader>();
            mPopupFader->SetupFullScreen(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, kPopupFadeAlpha),
                                         kPopupFadeSeconds);
            // Taken before the rectangle is shifted, so this is its centre as the file gives it.
            // The second point is an offset from that centre: with a centre of 400,300 and an
            // opening position of 500,350 it is 100,50. Without an opening position it is 0,0.
            // Moving this block below the shift would change both points.
            const ZoomFader::Point from(static_cast<float>(rect.mX), static_cast<float>(rect.mY));
            const ZoomFader::Point to = started ? ZoomFader::Point(static_cast<float>(start.x - rect.mX),
                                                                   static_cast<float>(start.y - rect.mY))
                                                : ZoomFader::Point(0.0f, 0.0f);
            mPopupFader->SetZoomPoints(from, to);
        } else {
            // Where a popup opens from means nothing to a level its description plays whole.
            ar.PassOverAttribute("open_start_pos");
        }
        // The file gives the centre of the rectangle, while the rest of the code wants its top
        // left corner. A rect of 400,300 sized 200 by 100 becomes 300,250 with the same size.
        // Halves are whole numbers, so an odd size loses half a pixel.
        rect.mX -= rect.mWidth / 2;
        rect.mY -= rect.mHeight / 2;
    }
    mContent.levelRect = rect;
    VFS::TryReadIntAttr(ar, "cursor_id", mContent.cursorId);
    VFS::TryReadBoolAttr(ar, "disable_apply_blinking", mContent.disableApplyBlinking);

    tesk::vector<nstd::string> deleted;
    // The list is copied out, so the record isn't needed while the objects are read.
    if (const LevelState* saved = SavedRecord(true))
        deleted = saved->DeletedObjs;
    StringTable* strings = mOwner != nullptr ? mOwner->GetStringTable() : nullptr;

    // The line of each object's name, so that a name given twice is told at the second.
    std::map<std::string, int> named;
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (mContent.LoadItems(child))
            return;
        if (child.isTag("GameObject")) {
            nstd::string name;
            VFS::ReadNameAttr(child, "name", tesk::kText, name);
            // A repeated name leaves the map as it was, so "first" still gives the line of the
            // earliest object, also for a third or fourth repeat. Names enter the map even when
            // the object turns out to be deleted below.
            const auto [first, fresh] = named.emplace(name.c_str(), child.Line());
            if (!fresh && !name.empty()) {
                // Names find the first; the second keeps what it is but is not bound a picture
                // (told here, not again as its visual is refused).
                tesk::ReportContentErrorOnce(std::string(child.File().c_str()) + ":twice:" + name.c_str(),
                                             tesk::ContentErrorAt(child.File().c_str(), child.Line(), 0,
                                                                  std::string("object \"") + name.c_str() +
                                                                      "\" is named twice in the level (first at line " +
                                                                      std::to_string(first->second) + ")"));
                // Kept in qualified form because RefuseSecondVisual looks up the object's full
                // name in this list.
                nstd::string fullName = name;
                QualifyName(fullName, mContent.levelName);
                mTwiceNamed.push_back(fullName);
            }
            // The saved list is compared with the name as the file writes it, before the level is
            // put in front. Qualifying the name earlier would make taken objects come back.
            if (std::find(deleted.begin(), deleted.end(), name) == deleted.end())
                CreateGameObject(child, strings, keyObjects, applyObjects);
            else
                child.PassOverChildren(nullptr);  // an object the player has taken away is not made
        }
    });
}

// Makes one object from its element: the type picks the factory entry, the attributes give the
// name, and the children go either to the level's content or to the object itself. Returns false
// only for an unknown type, when nothing is added to mObjects.
bool Level_Board::CreateGameObject(VFS::IOArchive& ar, StringTable* strings, tesk::vector<GameObject*>& keyObjects,
                                   tesk::vector<GameObject*>& applyObjects)
{
    nstd::string type;
    VFS::ReadNameAttr(ar, "type", tesk::kText, type);
    const GameObjectFactory::Type* entry = GameObjectFactory::Instance().Find(type);
    if (entry == nullptr) {
        // Told once at its line; the object is not made, and the names pointing at it are not
        // told again.
        nstd::string name;
        VFS::ReadNameAttr(ar, "name", tesk::kText, name);
        std::string types;
        for (const GameObjectFactory::Type& known : GameObjectFactory::Instance().Types())
            types += std::string(types.empty() ? "" : ", ") + known.type;
        tesk::ReportNamesNothing(ar.File().c_str(), ar.Line(), "object type", type.c_str(),
                                 "among the object types (it may be: " + types + "); the object " +
                                     name.c_str() + " is not made");
        mUnmadeObjects.push_back(name);
        // What the object holds is not told again.
        ar.PassOverChildren(nullptr);
        return false;
    }
    GameObjectPtr object = GameObjectFactory::Create(*entry);
    // The attributes come first because they supply the name; the full name is then built from it.
    // Children are read under the full name, so it must be set before the loop below.
    object->LoadAttributes(ar, strings);
    nstd::string fullName = object->GetName();
    QualifyName(fullName, mContent.levelName);
    object->SetFullName(fullName);
    switch (entry->role) {
    case GameObjectFactory::kKey:
        keyObjects.push_back(object.get());
        break;
    case GameObjectFactory::kApply:
        applyObjects.push_back(object.get());
        break;
    // A piece adds to the count only when the level has a jigsaw; otherwise it is an ordinary
    // object.
    case GameObjectFactory::kJigsawPiece:
        if (mContent.jigsaw)
            ++mContent.jigsaw->pieceCount;
        break;
    default:
        break;
    }

    GameObjectLoadContext context;
    context.levelPrefix = mContent.levelName;
    context.levelFolder = mContent.levelFolder;
    context.strings = strings;
    LevelBoardOwner* owner = mOwner;
    // Captures the owner rather than the board, as the level kind is the owner's knowledge.
    // Without an owner the answer is -1.
    context.levelKind = [owner](const nstd::string& levelPath) {
        return owner != nullptr ? owner->GetLevelKind(levelPath) : -1;
    };
    // Animations, particle systems and scene items nested in an object are stored with the level
    // under the object's full name, which is how BindSceneItems and BindAnimations find their
    // object later. The object is offered only the remaining tags. The loop ends when no further
    // child is found, since a refused child doesn't stop it.
    for (bool reading = true; reading;) {
        const bool entered = ar.enterNextSection();
        if (!entered)
            reading = false;
        else if (ar.isTag("Anima"))
            mContent.LoadAnima(ar, fullName);
        else if (ar.isTag("PSystem"))
            mContent.LoadParticleItem(ar, fullName);
        else if (ar.isTag("SGxObject"))
            mContent.LoadSceneItem(ar, fullName);
        else if (!object->LoadChild(ar, context))
            reading = RefuseObjectChild(ar, fullName);
        ar.leaveSection();
    }
    ar.resetSection();
    // Objects are kept in file order, and FindObject takes the first match, so of two objects with
    // one name the earlier one answers.
    mObjects.push_back(object);
    return true;
}

// A child the object does not understand is told as not read when the object is left (the
// names its readers asked for are what it may be), and the children after it are read. A
// reaction block that holds no reaction only has nothing to do: told here, and the children
// after it are read too.
bool Level_Board::RefuseObjectChild(VFS::IOArchive& ar, const nstd::string& objectName)
{
    static const char* const kEmptyBlocks[] = {"Selected", "Deselected", "Decaptured", "MouseLeave", "SpyList"};
    const bool emptyBlock =
        std::any_of(std::begin(kEmptyBlocks), std::end(kEmptyBlocks), [&ar](const char* name) { return ar.isTag(name); });
    if (!emptyBlock)
        return true;
    const char* tag = ar.tagName() != nullptr ? ar.tagName() : "";
    ReportContentError("gameobjects.xml of level " + mContent.levelName + ": the object " + objectName +
                       " cannot use its element <" + tag + "> (it holds no reaction); its other elements are read");
    return true;
}

// Gives each object that a key is used on the key's links as well. Links are matched by name, so
// one the object already has is kept as its own. If a key links A and B with a delay of 2, and the
// object has only A and no delay, the object ends with A, B and a delay of 2.
void Level_Board::HandKeyLinksToApplyObjects(const tesk::vector<GameObject*>& keyObjects,
                                             const tesk::vector<GameObject*>& applyObjects)
{
    for (GameObject* key : keyObjects) {
        const LinkInfo& keyLinks = key->Settings().links;
        for (const ObjectRef& entry : key->Settings().appliedObjects) {
            auto found = std::find_if(applyObjects.begin(), applyObjects.end(),
                                      [&entry](const GameObject* apply) { return apply->GetName() == entry.name; });
            // A key may name something that isn't an apply object of this level; it is passed over
            // quietly here.
            if (found == applyObjects.end())
                continue;
            LinkInfo& links = (*found)->Settings().links;
            for (const LinkedObject& link : keyLinks.objects) {
                const bool known = std::any_of(links.objects.begin(), links.objects.end(),
                                               [&link](const LinkedObject& own) { return own.name == link.name; });
                if (known)
                    continue;
                links.objects.push_back(link);
                // The key's delay is taken only along with a link that was really added, and only
                // while the object has none of its own. With several keys, the first positive
                // delay therefore stays.
                if (links.delay <= 0.0f)
                    links.delay = keyLinks.delay;
            }
        }
    }
}

// ---- Finishing ----

void Level_Board::FinishLoading(LocationLoadProgress& progress)
{
    progress.total += 1;
    {
        // Close-ups may refer to names too, so these join the ones gathered in the constructor.
        // ResolveNames belongs after this step.
        tesk::CollectNames collect(mNames);
        CreateContainers(progress);
    }
    progress.done += 1;
    if (progress.stop)
        return;
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Vector3 translation(0.0f, 0.0f, 0.0f);
    if (mDesc.popup) {
        const Fendle::TRect<int>& rect = mContent.levelRect;
        // A popup's scene is moved to its top left corner, and the selection manager gets the
        // opposite offset. With a corner at 300,250 the scene moves by 300,250 and the selection
        // origin by -300,-250. Change both together, or the picture and the mouse no longer agree.
        translation = Vector3(static_cast<float>(rect.mX), static_cast<float>(rect.mY), 0.0f);
        mSelection->SetOriginOffset(TVector2<float>(-translation.x, -translation.y));
    }
    mSceneRoot = new Ovek::SGxPosition(translation, mSceneGroup.get());
    SubscribeEvents();
}

// Checks the names gathered in the constructor and in FinishLoading, and returns how many were not
// found. The list is emptied afterwards, so a second call looks only at names gathered since.
int Level_Board::ResolveNames()
{
    tesk::NameResolver names;
    DefineLevelNames(names, *this);
    const int missing = names.Resolve(mNames);
    mNames.Clear();
    return missing;
}

void Level_Board::SubscribeEvents()
{
    // The photo event isn't among these: SetActive joins it only while an ordinary level is
    // active.
    SubscribeGlobal<GameEvent_Container>(this);
    SubscribeGlobal<GameEvent_SkipPoint>(this);
    SubscribeGlobal<GameEvent_Destroy>(this);
    SubscribeGlobal<GameEvent_OnDlgTxtFinish>(this);
    SubscribeGlobal<GameEvent_SwitchTutorial>(this);
    SubscribeGlobal<GameEvent_CursorMode>(this);
    SubscribeGlobal<GameEvent_SetPuzzleMode>(this);
    SubscribeGlobal<GameEvent_ChangeDifficulty>(this);
    SubscribeGlobal<gamelib::event::GameUpdate>(this);
    SubscribeGlobal<GameEvent_ChangeState>(this);
    SubscribeGlobal<GameEvent_setDone>(this);
}

// Builds the close-ups that still exist, sorts the objects into them or into the main scene, loads
// the ambient sound and finds what opens each close-up. The containers must stand before
// LinkObjects runs, because it asks them which objects they hold.
void Level_Board::CreateContainers(LocationLoadProgress& progress)
{
    Level_Cursor* cursor = mOwner != nullptr ? mOwner->GetLevelCursor() : nullptr;
    Selected_Obj* holder = cursor != nullptr ? cursor->GetSelectedObj() : nullptr;
    if (holder != nullptr)
        mSelection->AttachTo(holder);
    tesk::vector<nstd::string> destroyed;
    if (const LevelState* record = SavedRecord(false))
        destroyed = record->DestroyConts;
    mContainers.clear();
    for (const ContainerInfoPtr& info : mContent.containers) {
        // A close-up the player has already used up is not built again. Its description stays in
        // mContent, which is why IsListedByContainer can still find its names.
        if (std::find(destroyed.begin(), destroyed.end(), info->name) != destroyed.end())
            continue;
        ContainerPtr container(new Container(info, mContent.levelName, this));
        mContainers.push_back(container);
        container->AttachToLevel(holder);
    }
    LinkObjects();
    if (!mDesc.popup) {
        // Ambient sound is left out only in developer mode with the property set; outside
        // developer mode the property has no effect.
        const bool skipSounds = tesk::gDeveloperMode && AppPropText("DontLoadSounds");
        if (!skipSounds)
            mAmbient = Ovek::AmbientTrackList::Load(tesk::vfs::Path(mContent.levelFolder + kAmbientFile), true);
        progress.done += 1;
        if (progress.stop)
            return;
    }
    // Each close-up learns its opener: the (last) object whose "MouseUp" opens it.
    for (const ContainerPtr& container : mContainers) {
        for (const GameObjectPtr& object : mObjects) {
            const ReactionBlock* mouseUp = object->Settings().FindBlock("MouseUp");
            if (mouseUp == nullptr)
                continue;
            for (const GameEvent_Container& record : mouseUp->events.containers) {
                // The assignment repeats for each match, so a later object in file order replaces
                // an earlier one as the opener.
                if (record.open && record.name == container->GetName())
                    container->SetOwner(object.get());
            }
        }
    }
}

void Level_Board::LinkObjects()
{
    for (const GameObjectPtr& object : mObjects) {
        // Objects listen to the board rather than to the whole game. The board's handlers pass on
        // only the events whose name begins with this level, so an object isn't called for other
        // levels.
        static_cast<Ovek::Generator<GameEvent_ChangeState>*>(this)->Subscribe(object.get(), 0);
        static_cast<Ovek::Generator<GameEvent_setDone>*>(this)->Subscribe(object.get(), 0);
        object->SetupInLevel(this);
        // Objects marked for global updates go to a generator of their own, the others to the
        // board's, so the two groups can be updated independently. An object joins exactly one of
        // them.
        if (object->Settings().global_update)
            mGlobalUpdate.Subscribe(object.get(), 0);
        else
            static_cast<Ovek::Generator<gamelib::event::GameUpdate>*>(this)->Subscribe(object.get(), 0);
        // An object in a close-up is handed to the container instead of the main scene and the
        // board's selection manager; it must not be in both.
        if (!PutIntoContainer(*object)) {
            object->SetSceneGroup(mSceneGroup.get());
            mSelection->AddObject(object.get());
        }
    }
    // A second pass, because an object can link to one that stands later in the list; by now each
    // of them has been set up and placed.
    for (const GameObjectPtr& object : mObjects)
        object->ConnectLinks([this](const nstd::string& name) { return FindObject(name); });
}

// The first container that lists the name takes the object, so an object listed by two close-ups
// appears only in the earlier one.
bool Level_Board::PutIntoContainer(GameObject& object)
{
    for (const ContainerPtr& container : mContainers) {
        if (container->HasObject(object.GetName())) {
            container->AddObject(object);
            return true;
        }
    }
    return false;
}

// Returns whether a close-up claims the name, also when there is no node to add. Callers put the
// node into the main scene only on false.
bool Level_Board::PutNodeIntoContainer(const nstd::string& name, Ovek::SGxNode* node)
{
    for (const ContainerPtr& container : mContainers) {
        if (container->HasObject(name)) {
            if (node != nullptr)
                container->ContentGroup()->addChild(node);
            return true;
        }
    }
    return false;
}

// Looks in the descriptions, which include destroyed close-ups, and not in mContainers. The
// difference between the two tells an animation that belonged to a destroyed close-up from one
// that belongs to no close-up.
bool Level_Board::IsListedByContainer(const nstd::string& name) const
{
    for (const ContainerInfoPtr& container : mContent.containers) {
        if (std::find(container->objectNames.begin(), container->objectNames.end(), name) !=
            container->objectNames.end())
            return true;
    }
    return false;
}

// ---- Visuals ----

bool Level_Board::RefuseSecondVisual(GameObject& object)
{
    // An object has room for one visual, and the first one bound stays. A second is always logged,
    // but reported only when the cause isn't a doubled object name, which was told while reading.
    if (!object.Visual())
        return false;
    TESK_LOG << " LEVEL = " << mContent.levelName.c_str() << "\n"
             << "Пытаемся повторно связать объект ( 2 хрени c одинаковым именем ) : " << object.GetName().c_str();
    if (std::find(mTwiceNamed.begin(), mTwiceNamed.end(), object.GetName()) == mTwiceNamed.end())
        ReportContentError(mContent.levelName + ": two scene items or animations carry the name of " +
                           object.GetName() + " (the second is not bound)");
    return true;
}

// Joins the loaded pictures and animations to objects, parents, close-ups or the main scene. Scene
// items are bound before animations, so when both carry one object's name the scene item wins.
// Parents are sought only after all animations exist, so a child may come first in the content.
void Level_Board::BindBoardAnimas()
{
    StringTable* strings = mOwner != nullptr ? mOwner->GetStringTable() : nullptr;
    std::unique_ptr<SGxTextSTVisitor> texts;
    if (strings != nullptr)
        texts = std::make_unique<SGxTextSTVisitor>(strings, "LevelBoardInit");
    // Nodes that hang below an animation wait here, held by a counted pointer, until the
    // animations have been made.
    tesk::vector<std::pair<nstd::string, Ovek::SGxNodePtr>> byParent;
    BindSceneItems(texts.get(), byParent);
    BindAnimations();

    for (const BoardAnimaPtr& anima : mBoardAnimas) {
        const nstd::string& parent = anima->Info().parent;
        if (parent.empty())
            continue;
        auto found = std::find_if(mBoardAnimas.begin(), mBoardAnimas.end(),
                                  [&parent](const BoardAnimaPtr& other) { return other->Name() == parent; });
        // With no such animation the child keeps no parent, and the step below places it as an
        // ordinary one.
        if (found == mBoardAnimas.end())
            continue;
        if (!BoardAnima::AttachChild(**found, *anima))
            ReportContentError(mContent.levelName + ": Anima '" + anima->Name() + "' -> parent '" + parent +
                               "' makes a cycle (not attached)");
    }
    for (const auto& placed : byParent) {
        const nstd::string& parent = placed.first;
        auto found = std::find_if(mBoardAnimas.begin(), mBoardAnimas.end(),
                                  [&parent](const BoardAnimaPtr& other) { return other->Name() == parent; });
        if (found != mBoardAnimas.end())
            (*found)->AddNode(placed.second.get());
    }
    tesk::vector<BoardAnimaPtr> kept;
    for (const BoardAnimaPtr& anima : mBoardAnimas) {
        // An animation bound to an object is placed through that object, and a child through its
        // parent. Adding either to the scene here would place it twice.
        if (anima->bound || anima->Parent() != nullptr) {
            kept.push_back(anima);
            continue;
        }
        if (PutNodeIntoContainer(anima->Name(), anima->TopNode())) {
            anima->inContainer = true;
            kept.push_back(anima);
        } else if (!IsListedByContainer(anima->Name())) {
            mSceneGroup->addChild(anima->TopNode());
            kept.push_back(anima);
        }
        // Listed by a destroyed close-up: the animation is gone with it.
    }
    mBoardAnimas.swap(kept);
}

// An item whose name belongs to an object becomes that object's visual; any other becomes a plain
// node. Plain nodes go below their parent animation if they name one, else into the close-up that
// lists them, else into the main scene.
void Level_Board::BindSceneItems(SGxTextSTVisitor* texts,
                                 tesk::vector<std::pair<nstd::string, Ovek::SGxNodePtr>>& byParent)
{
    for (const ToSGxObjPtr& item : mContent.sceneItems) {
        GameObject* object = FindObject(item->name);
        if (object != nullptr) {
            if (RefuseSecondVisual(*object))
                continue;
            Object_ContainerPtr visual = item->CreateVisual(mContent.levelFolder, texts);
            if (!visual)
                continue;
            // A visual that hangs below a level animation is placed there, not by its object.
            visual->nodeInLevelScene = !item->parent.empty();
            object->AttachVisual(visual.get());
            // The object holds the visual, while the node is also noted here so that
            // BindBoardAnimas can hang it below its parent.
            if (!item->parent.empty())
                byParent.emplace_back(item->parent, visual->GetNode());
            continue;
        }
        Ovek::SGxNodePtr node = item->CreateNode(mContent.levelFolder, texts);
        if (!node)
            continue;
        if (!item->parent.empty())
            byParent.emplace_back(item->parent, node);
        else if (!PutNodeIntoContainer(item->name, node.get()))
            mSceneGroup->addChild(node.get());
    }
}

void Level_Board::BindAnimations()
{
    for (const AnimaInfo& info : mContent.animations) {
        BoardAnimaPtr anima(new BoardAnima(info));
        mBoardAnimas.push_back(anima);
        GameObject* object = FindObject(info.name);
        if (object == nullptr)
            continue;
        // Set before the check for a second visual. A refused animation therefore still counts as
        // bound, and BindBoardAnimas doesn't put it into the scene on its own.
        anima->bound = true;
        object->SetAnimaPath(info.path);
        if (RefuseSecondVisual(*object))
            continue;
        // The visual is built on a plain pointer to the animation, which mBoardAnimas owns. The
        // animation has to outlive the visual.
        Object_ContainerPtr visual(new BoardAnimaContainer(anima.get()));
        visual->nodeInLevelScene = !info.parent.empty();
        object->AttachVisual(visual.get());
    }
}

void Level_Board::ReleaseVisuals()
{
    mVisualsPrepared = false;
    // Objects let go of their visuals before the animations are cleared, because those visuals
    // were made from pointers to the animations. The scene groups are emptied last; objects,
    // close-ups and descriptions stay, so the visuals can be bound again.
    for (const GameObjectPtr& object : mObjects)
        object->ReleaseVisuals();
    mBoardAnimas.clear();
    for (const ContainerPtr& container : mContainers)
        container->ContentGroup()->clear();
    mSceneGroup->clear();
}

// ---- Operations of the location ----

GameObject* Level_Board::FindObject(const nstd::string& fullName) const
{
    for (const GameObjectPtr& object : mObjects) {
        if (object->GetName() == fullName)
            return object.get();
    }
    return nullptr;
}

// True only when there is an owner, so code behind this test may use mOwner without checking it
// again.
bool Level_Board::IsCurrentLevel() const
{
    return mOwner != nullptr && mOwner->GetCurrentLevel() == this;
}

// Turns the level on or off. Popups leave the photo subscription and the penalty alone. The enter
// or leave trigger runs last and only on request, when the objects already know the new state.
void Level_Board::SetActive(bool active, bool fire)
{
    mActive = active;
    if (!mDesc.popup) {
        if (active) {
            // Dropping the subscription first keeps a level that is activated twice in a row from
            // receiving each photo event twice.
            As<GameEvent_setPhoto>(this)->UnsubscribeAll();
            SubscribeGlobal<GameEvent_setPhoto>(this);
            if (Penalty* penalty = mOwner != nullptr ? mOwner->GetPenalty() : nullptr)
                penalty->SetEnabled(mDesc.i_spy);
        } else {
            As<GameEvent_setPhoto>(this)->UnsubscribeAll();
        }
    }
    for (const GameObjectPtr& object : mObjects)
        object->SetLevelActive(active);
    if (fire)
        mContent.RunTrigger(active ? LevelContent::kEnter : LevelContent::kLeave);
}

// Open means that the container is a child widget of the board; no separate flag is kept here.
bool Level_Board::HasOpenContainer() const
{
    return std::any_of(mContainers.begin(), mContainers.end(),
                       [this](const ContainerPtr& container) { return HasWidget(container.get()); });
}

Container* Level_Board::FindContainer(const nstd::string& name) const
{
    for (const ContainerPtr& container : mContainers) {
        if (container->GetName() == name)
            return container.get();
    }
    return nullptr;
}

// Closing at once just takes the widgets away. The other way goes through OpenOrCloseContainer, so
// the container runs its own closing and the hints are reset.
void Level_Board::CloseContainers(bool atOnce)
{
    // Copies: closing at once changes the children.
    const tesk::vector<ContainerPtr> containers = mContainers;
    for (const ContainerPtr& container : containers) {
        if (!HasWidget(container.get()))
            continue;
        if (atOnce)
            RemoveWidget(container.get());
        else
            OpenOrCloseContainer(container->GetName(), false, 0.0f);
    }
}

// Opens or closes a close-up by name; unknown names and requests for the state it is already in do
// nothing. While another close-up is open, a new one opens only if its description allows opening
// on top.
void Level_Board::OpenOrCloseContainer(const nstd::string& name, bool open, float closePermissionDelay)
{
    ContainerPtr container(FindContainer(name));
    if (!container)
        return;
    if (!open) {
        if (!HasWidget(container.get()))
            return;
        container->TryClose(true);
        if (mOwner != nullptr)
            mOwner->ResetHints();
        return;
    }
    if (HasWidget(container.get()))
        return;
    const bool otherOpen = HasOpenContainer();
    if (otherOpen && !container->Description()->openingOnTop)
        return;
    AddWidget(container.get());
    // The delay is held between 0 and 10: a value of 15 becomes 10 and -1 becomes 0.
    container->SetCloseTimer(std::clamp(closePermissionDelay, 0.0f, 10.0f));
    // Hints are reset when the first close-up opens, not when one opens on top of another.
    if (!otherOpen && mOwner != nullptr)
        mOwner->ResetHints();
}

void Level_Board::UpdateContainers()
{
    // The index moves on only when the container stays. After an erase the next container slides
    // into the same place and is looked at in the following pass.
    for (size_t i = 0; i < mContainers.size();) {
        // This copy keeps the container alive through the erase below, as its name and objects are
        // still needed until then.
        ContainerPtr container = mContainers[i];
        if (!container->IsDestroyRequested()) {
            container->CheckAllDone();
            ++i;
            continue;
        }
        // A destroy request waits until the close-up has closed; the container is kept and tried
        // again on a later call.
        if (container->IsOpen()) {
            ++i;
            continue;
        }
        if (LevelState* record = SavedRecord(true))
            record->AddDestroyedContainer(container->GetName());
        container->ResetObjects();
        // Only free animations go with the close-up; one bound to an object is left to that
        // object.
        mBoardAnimas.erase(std::remove_if(mBoardAnimas.begin(), mBoardAnimas.end(),
                                          [&container](const BoardAnimaPtr& anima) {
                                              return !anima->bound && container->HasObject(anima->Name());
                                          }),
                           mBoardAnimas.end());
        mContainers.erase(mContainers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Level_Board::ForEachSoundSet(const std::function<void(ObjectSoundPlayer&)>& each)
{
    for (const GameObjectPtr& object : mObjects) {
        // Skips objects without sounds and those whose sounds are of another kind.
        // MakeObjectSounds is what gives this board's objects the kind looked for here.
        if (auto* sounds = dynamic_cast<ObjectSoundPlayer*>(object->Sounds()))
            each(*sounds);
    }
}

// Only looped sounds are stopped, so a short one may play to its end. The destructor stops them
// all instead.
void Level_Board::StopSounds()
{
    if (mAmbient)
        mAmbient->Stop(0.0f);
    ForEachSoundSet([](ObjectSoundPlayer& sounds) { sounds.StopLooped(); });
}

// Collects the looped sounds of the next level first, then lets each of this level's sound sets
// compare its own with them and put what goes on into "carried". Without a next level there are no
// candidates.
void Level_Board::HandOverLoopedSounds(Level_Board* next, tesk::vector<ObjectSound>& carried)
{
    tesk::vector<SoundAction*> candidates;
    if (next != nullptr)
        next->ForEachSoundSet([&candidates](ObjectSoundPlayer& sounds) { sounds.CollectLooped(candidates); });
    ForEachSoundSet([&](ObjectSoundPlayer& sounds) { sounds.TakeOverLooped(carried, candidates); });
}

// Gives the file of the photo being waited for. An empty result means that none is pending or that
// the pending name has no photo point.
nstd::string Level_Board::GetPhotoPath() const
{
    if (mPendingPhoto.empty())
        return nstd::string();
    for (const PhotoPoint& photo : mContent.photoPoints) {
        if (photo.name == mPendingPhoto)
            return photo.path;
    }
    return nstd::string();
}

void Level_Board::SkipPuzzle()
{
    // The board stops listening first, so the event sent next reaches the other listeners but not
    // this board. Its own skip is put into the delayed queue instead of running inside this call.
    As<GameEvent_SkipPoint>(this)->UnsubscribeAll();
    Ovek::GenerateEvent(GameEvent_SkipPoint{mContent.levelName, 0.0f});
    mDelayedSkipPoints.push_back(GameEvent_SkipPoint{mContent.levelName, 0.0f});
}

// Marks the puzzle as skipped, which makes later requests for puzzle mode ignored. With runBundle
// false only the state changes: no trigger runs and the HUD isn't updated.
void Level_Board::PassSkipPoint(bool runBundle)
{
    if (mDesc.popup) {
        mClickable = false;
        if (mCloseButton)
            mCloseButton->SetDisabled(true);
    }
    mPuzzle.mode = false;
    mPuzzle.skipButtonAdded = false;
    mPuzzle.skipped = true;
    if (!runBundle)
        return;
    mContent.RunTrigger(LevelContent::kSkipPoint);
    if (IsCurrentLevel())
        mOwner->UpdateHudForLevel(*this);
}

void Level_Board::SetPopupFade(bool open)
{
    if (mPopupFader) {
        mPopupFader->Start(open);
        return;
    }
    // A popup without a zoom fader ("rect") has no fade to wait for: it closes at once.
    if (open || !mDesc.popup || mParent == nullptr)
        return;
    // Holds a reference of our own, because leaving the parent could drop the last one while this
    // method is still running.
    Level_BoardPtr keep(this);
    SetActive(false, true);
    // Asked again because the leave trigger run by SetActive may already have taken the popup from
    // its parent.
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
}

void Level_Board::ClosePopupByPlayer()
{
    // The player's close takes the same road as a level jump from the content: a jump to this
    // level with popup off, handed to the owner, which does the closing.
    GameEvent_JumpLevel close;
    close.level_name = mContent.levelName;
    close.popup = false;
    close.play_jump_sound = true;
    close.delay = 0.0f;
    close.effect_time = -1.0f;
    if (mOwner != nullptr)
        mOwner->OnJumpLevel(close);
}

void Level_Board::OnButton(const nstd::string& id)
{
    if (id == kPopupCloseId)
        ClosePopupByPlayer();
}

// The light follows the last mouse position; before the board belongs to a widget manager it sits
// at 0,0.
TVector2<float> Level_Board::GetLightPos() const
{
    if (mManager == nullptr)
        return TVector2<float>(0.0f, 0.0f);
    return TVector2<float>(static_cast<float>(mManager->LastMouseX()), static_cast<float>(mManager->LastMouseY()));
}

// ---- Event handlers ----

void Level_Board::OnEvent(GameEvent_Container& record)
{
    // The event goes to all levels, so the name is first sought among this level's descriptions. A
    // destroyed close-up passes this test, but OpenOrCloseContainer then finds no container and
    // does nothing.
    bool ours = false;
    for (const ContainerInfoPtr& container : mContent.containers)
        ours = ours || container->name == record.name;
    if (!ours)
        return;
    if (record.delay <= 0.0f)
        OpenOrCloseContainer(record.name, record.open, record.close_permission_delay);
    else
        mDelayedContainers.push_back(record);
}

void Level_Board::OnEvent(GameEvent_SkipPoint& record)
{
    if (record.level_name != mContent.levelName)
        return;
    if (record.delay <= 0.0f)
        PassSkipPoint(true);
    else
        mDelayedSkipPoints.push_back(GameEvent_SkipPoint{record.level_name, record.delay});
}

void Level_Board::OnEvent(GameEvent_Destroy& record)
{
    // The name in the event may be that of a level or of a close-up, so both are tried. A close-up
    // is only marked here; UpdateContainers removes it once it is closed.
    if (record.level_name == mContent.levelName) {
        mDestroyed = true;
        if (mOwner != nullptr)
            mOwner->SetLevelDestroyed();
    }
    if (Container* container = FindContainer(record.level_name))
        container->RequestDestroy();
}

void Level_Board::OnEvent(GameEvent_OnDlgTxtFinish& record)
{
    mContent.RunDialogPoints(record.id);
}

// Waits for one photo at a time. With none pending, a known name that the owner doesn't have yet
// becomes the pending one. While it waits, "done" runs its reactions and ends the wait, and
// "reset" cancels it.
void Level_Board::OnEvent(GameEvent_setPhoto& record)
{
    if (mContent.photoPoints.empty())
        return;
    if (mPendingPhoto.empty()) {
        for (const PhotoPoint& photo : mContent.photoPoints) {
            if (photo.name != record.name)
                continue;
            // A photo the player already has isn't asked for again, and nothing becomes pending.
            if (mOwner == nullptr || !mOwner->HasPhoto(photo.path)) {
                if (mOwner != nullptr)
                    mOwner->SetPhotoNeeded(true);
                mPendingPhoto = record.name;
            }
            return;
        }
        return;
    }
    // The name in the record isn't compared here: "done" always finishes the pending photo. A
    // reset, by contrast, must name it.
    if (record.done) {
        // The reactions are found by the pending name, so they run before it is cleared.
        if (const GameEvents* bundle = mContent.PhotoBundle(mPendingPhoto))
            bundle->Execute();
        mPendingPhoto = nstd::string();
        return;
    }
    if (record.reset && record.name == mPendingPhoto) {
        mPendingPhoto = nstd::string();
        if (mOwner != nullptr)
            mOwner->SetPhotoNeeded(false);
    }
}

void Level_Board::OnEvent(GameEvent_SwitchTutorial& record)
{
    mContent.RunTrigger(record.on ? LevelContent::kTutorialOn : LevelContent::kTutorialOff);
}

void Level_Board::OnEvent(GameEvent_CursorMode& record)
{
    if (mCursorMode && record.name == mCursorMode->GetName())
        mCursorMode->SetEnabled(record.enable);
}

void Level_Board::OnEvent(GameEvent_stateHaseBeenChanged& record)
{
    if (record.obj_name == mContent.levelName)
        RefreshHints(true);
}

void Level_Board::OnEvent(GameEvent_SetPuzzleMode& record)
{
    // Once the puzzle has been skipped, its mode can't be turned on again.
    if (mPuzzle.skipped || record.level_name != mContent.levelName)
        return;
    mPuzzle.mode = true;
    mPuzzle.skipButtonAdded = record.skip_puzzle_button;
    if (IsCurrentLevel())
        mOwner->UpdateHudForLevel(*this);
}

void Level_Board::OnEvent(GameEvent_ChangeDifficulty& record)
{
    if (mOwner == nullptr)
        return;
    // The hand is shown when the property asks for it or the difficulty is 0. Difficulty 2 without
    // the property gives the pointer.
    const char* name = AppPropText("CURSOR_Hand_On_Apply") || record.difficulty == 0 ? "CURSOR_HAND"
                                                                                         : "CURSOR_POINTER";
    const int cursor = FindCursor(name);
    // Covers all ordinary levels of the location, not just this one. Objects whose content names a
    // cursor keep their own.
    for (Level_Board* level : mOwner->GetOrdinaryLevels()) {
        for (const GameObjectPtr& object : level->mObjects) {
            if (object->Kind() == kApplyObj && !object->Visibility().cursor_given)
                object->SetCursorId(cursor);
        }
    }
}

void Level_Board::OnEvent(GameEvent_ChangeState& record)
{
    // Passes the game-wide event on to this level's objects only. An event for "cellar.lamp" is
    // sent on by the level "cellar" and dropped by the others.
    if (LevelPart(record.obj_name) == mContent.levelName)
        static_cast<Ovek::Generator<GameEvent_ChangeState>*>(this)->Generate(record);
}

void Level_Board::OnEvent(GameEvent_setDone& record)
{
    if (LevelPart(record.obj_name) == mContent.levelName)
        static_cast<Ovek::Generator<GameEvent_setDone>*>(this)->Generate(record);
}

// ---- GameObjectOwner ----

bool Level_Board::IsRestoringLocation() const
{
    return mOwner != nullptr && mOwner->IsRestoringLocation();
}

std::unique_ptr<ObjectSounds> Level_Board::MakeObjectSounds()
{
    return std::make_unique<ObjectSoundPlayer>();
}

void Level_Board::OpenDevelopObjectControl(GameObject& object, float x, float y)
{
    // The panel exists only in developer mode, and needs an owner to hold it.
    if (!tesk::gDeveloperMode || mOwner == nullptr)
        return;
    boost::intrusive_ptr<DevelopObjectControl> panel(new DevelopObjectControl(object, x, y));
    // The dismiss action captures the owner instead of the board, so closing the panel doesn't
    // depend on this level.
    LevelBoardOwner* owner = mOwner;
    panel->SetDismiss([owner](DevelopObjectControl&) { owner->RemoveDevelopObjectControl(); });
    mOwner->SetDevelopObjectControl(panel.get());
}

int Level_Board::FindCursor(const char* name) const
{
    const GameHost* app = GetGameHost();
    // Without a game host the result is -1, the same as for an unknown level kind.
    return app != nullptr ? app->FindCursor(name) : -1;
}
