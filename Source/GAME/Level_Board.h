// Level_Board: one level of a location at run time: the widget that hosts the level's
// scene, owns its game objects and its selection manager, handles its game events, runs
// its per-frame road and its mouse road, and opens and closes as a popup.
#pragma once

#include "Gui/CommonButtons.h"
#include "Events/GameEventRecords.h"
#include "GAME/Container.h"
#include "GAME/LevelBoardOwner.h"
#include "GAME/LevelContent.h"
#include "GAME/ScriptImageList.h"
#include "Game/VisualMode/OrbMode.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "GameObjects/GameObject.h"
#include "GameObjects/HintPointLists.h"
#include "Gui/ColorFader.h"
#include "Gui/GuiParents.h"
#include "Misc/BoardAnima.h"
#include "Settings/LevelDesc.h"
#include "gamelib/CursorMode.h"
#include "gamelib/GameUpdate.h"
#include "sqwrap/Object.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Subscriber.h"
#include "tesk/sound/TheAmbientTrack.h"

#include <functional>

class GameObjectFactory;
class ObjectSound;
class ObjectSoundPlayer;
class GuiNodeButton;
class InfoWindow;
class SGxTextSTVisitor;
class LevelState;
struct LocationLoadProgress;
class StringTable;
class CISpyObjList;

// The puzzle state of a level: a puzzle level is in puzzle mode from its "SetPuzzleMode"
// until its skip point passes; the skip button's charge is kept while other levels show.
struct LevelPuzzle {
    bool mode = false;
    // The skip button's charge in percent.
    float fillProgress = 0.0f;
    bool skipButtonAdded = false;
    bool skipped = false;
    // A skipped puzzle assembles itself.
    bool autoCollecting = false;
};

class Level_Board : public Ovek::SGxWidget<Fendle::Widget>,
                    public Ovek::Subscriber<gamelib::event::GameUpdate>,
                    public Ovek::Generator<gamelib::event::GameUpdate>,
                    public Ovek::Subscriber<GameEvent_Container>,
                    public Ovek::Subscriber<GameEvent_SkipPoint>,
                    public Ovek::Subscriber<GameEvent_Destroy>,
                    public Ovek::Subscriber<GameEvent_OnDlgTxtFinish>,
                    public Ovek::Subscriber<GameEvent_setPhoto>,
                    public Ovek::Subscriber<GameEvent_SwitchTutorial>,
                    public Ovek::Subscriber<GameEvent_CursorMode>,
                    public Ovek::Subscriber<GameEvent_stateHaseBeenChanged>,
                    public Ovek::Subscriber<GameEvent_SetPuzzleMode>,
                    public Ovek::Subscriber<GameEvent_ChangeDifficulty>,
                    public Gui_ButtonParent,
                    public Ovek::Subscriber<GameEvent_ChangeState>,
                    public Ovek::Generator<GameEvent_ChangeState>,
                    public Ovek::Subscriber<GameEvent_setDone>,
                    public Ovek::Generator<GameEvent_setDone>,
                    public GameObjectOwner,
                    public OrbModeOwner {
public:
    // The id of the popup close button.
    static constexpr const char* kPopupCloseId = kCommonButtonIds("popup_close");
    // The level's content file in its folder.
    static constexpr const char* kContentFile = LevelDesc::kContentFile;
    static constexpr const char* kAmbientFile = "AmbientTrack.amb.xml";

    // Makes the level's script instance from "ScriptObj" (the script classes set it);
    // without it a level has no script.
    using ScriptMaker = std::function<Sqwrap::Object(Level_Board& level, const nstd::string& scriptPath)>;
    static void SetScriptMaker(ScriptMaker maker);

    // Reads the level's content file. The owner (the location) outlives the board.
    Level_Board(LevelBoardOwner* owner, const LevelDesc& desc);
    ~Level_Board() override;
    Level_Board(const Level_Board&) = delete;
    Level_Board& operator=(const Level_Board&) = delete;

    // ---- Loading (on the location-loading thread) ----
    void LoadGameObjects();
    bool CreateGameObject(VFS::IOArchive& ar, StringTable* strings, tesk::vector<GameObject*>& keyObjects,
                          tesk::vector<GameObject*>& applyObjects);
    void FinishLoading(LocationLoadProgress& progress);
    void CreateContainers(LocationLoadProgress& progress);
    void LinkObjects();
    bool PutIntoContainer(GameObject& object);
    bool PutNodeIntoContainer(const nstd::string& name, Ovek::SGxNode* node);
    bool IsListedByContainer(const nstd::string& name) const;
    // On the main thread, the first time the level is shown: scene items and board
    // animations are bound to their objects and placed in the scene.
    void BindBoardAnimas();
    void ReleaseVisuals();

    // ---- Operations of the location ----
    void SetActive(bool active, bool fire);
    bool HasOpenContainer() const override;
    void CloseContainers(bool atOnce);
    // Takes away at once every open close-up whose name is not in the list (all of them for
    // an empty list): those a hint does not lead through.
    void CloseOtherContainers(const tesk::vector<nstd::string>& names);
    // The level's close-ups (one per description not recorded as destroyed).
    const tesk::vector<ContainerPtr>& Containers() const { return mContainers; }
    Container* FindContainer(const nstd::string& name) const;
    // The find list of a hidden-object level (made when its saved state is applied), or null.
    CISpyObjList* GetFindList() const { return mFindList.get(); }
    void StopSounds();
    // Moves this level's playing looped sounds into the list the level transition
    // cross-fades: paired with the next level's remembered sound of the same path (it goes
    // on without a restart), or fading out. Without a next level every one fades out.
    void HandOverLoopedSounds(Level_Board* next, tesk::vector<ObjectSound>& carried);
    nstd::string GetPhotoPath() const;
    void SkipPuzzle();
    void PassSkipPoint(bool runBundle);
    void OpenOrCloseContainer(const nstd::string& name, bool open, float closePermissionDelay);
    void RunJigsawPuzzleDone() override { mContent.RunTrigger(LevelContent::kJigsawPuzzleDone); }
    void SetPopupFade(bool open);
    // The popup's close button, placed by the popup rectangle (made when the level's
    // saved state is applied).
    void CreatePopupCloseButton();
    int32_t GetCursor() const;
    void UpdateLevel(float dt);
    void UpdateSelectionMouse();
    // Pulls the system mouse pointer along the cursor motion path.
    void StepCursorMode();
    void CallOnMouseDown(int x, int y, int button, int clicks);
    void CallOnMouseUp(int x, int y, int button, int clicks);
    // The last mouse position of the widget manager of the location (0, 0 without one).
    TVector2<float> GetLightPos() const;

    // ---- Dark levels and hints (Level_Board_Visual.cpp) ----
    // The location's light and the level's lens together; the level's "OrbOn" or "OrbOff"
    // bundle runs when the lens changes.
    void SwitchOrb(bool on) override;
    OrbMode* GetOrbMode() const { return mOrbMode.get(); }
    // The show flags of the level's orb mode (an empty record without one).
    GameEvent_VisualMode GetOrbModeState() const;
    // The level's hint points for a search: every object's points (moved into a popup's
    // frame), the belt's items, two-point targets linked to their items, points that cannot
    // be shown dropped.
    void CollectHintPoints(HintPointList& points, HintSearchContext context);
    // The points for the whole location as it stands (its levels not in puzzle mode, the
    // objects of its current hint state), highest kind first.
    void GatherHintPoints(HintPointList& points);
    // Gathers afresh and merges into the kept points; unless only updating, the first of the
    // most urgent goes to the location's tip pointer. Find-list levels have no tips.
    void RefreshHints(bool updateOnly);
    const HintPointList& KeptHints() const { return mKeptHints; }
    // How many times the level has gathered its points for the tips.
    int HintGatherings() const { return mHintGatherings; }

    // ---- The level script's methods (Level_Board_Script.cpp) ----
    // Each object accessor acts on the first object in load order whose local name (the
    // part of its name after the level's) is name; without one a setter does nothing and
    // a getter answers its default.
    void setPos(const nstd::string& name, const Vector3& position);
    Vector3 getPos(const nstd::string& name) const;
    nstd::string getStateName(const nstd::string& name) const;
    int getStateNum(const nstd::string& name) const;
    void SetObjectStateNum(const nstd::string& name, int index);
    void SetObjectStateName(const nstd::string& name, const nstd::string& state);
    void setAngle(const nstd::string& name, float degrees);
    float getAngle(const nstd::string& name) const;
    Ovek::Color getColor(const nstd::string& name) const;
    void setColor(const nstd::string& name, const Ovek::Color& colour);
    int getAlpha(const nstd::string& name) const;
    void setAlpha(const nstd::string& name, int alpha);
    int getFrame(const nstd::string& name) const;
    void setFrame(const nstd::string& name, int frame);
    bool IsMouseOver(const nstd::string& name) const;
    // The local name of the hovered game object, else of the object under the mouse in an
    // open close-up; empty without one.
    nstd::string getClickedObject() const;
    // The remembered mouse position of the location's current level, z -100.
    Vector3 getMousePos() const;
    // Adds a place where the image of the path is drawn over the level, every frame, until
    // clearImages; false, with nothing added, when the list is full.
    bool drawImage(const nstd::string& path, const Vector3& position, ScriptImageList::AddWork* work = nullptr)
    {
        return mScriptImages.Add(path, position, work);
    }
    void clearImages() { mScriptImages.Clear(); }
    const ScriptImageList& ScriptImages() const { return mScriptImages; }

    // ---- Event handlers ----
    void OnGameUpdate(float dt);
    void OnEvent(gamelib::event::GameUpdate& record) override { OnGameUpdate(record.dt); }
    void OnEvent(GameEvent_Container& record) override;
    void OnEvent(GameEvent_SkipPoint& record) override;
    void OnEvent(GameEvent_Destroy& record) override;
    void OnEvent(GameEvent_OnDlgTxtFinish& record) override;
    void OnEvent(GameEvent_setPhoto& record) override;
    void OnEvent(GameEvent_SwitchTutorial& record) override;
    void OnEvent(GameEvent_CursorMode& record) override;
    void OnEvent(GameEvent_stateHaseBeenChanged& record) override;
    void OnEvent(GameEvent_SetPuzzleMode& record) override;
    void OnEvent(GameEvent_ChangeDifficulty& record) override;
    void OnEvent(GameEvent_ChangeState& record) override;
    void OnEvent(GameEvent_setDone& record) override;
    void OnButton(const nstd::string& id) override;

    // ---- Widget ----
    void AddedToManager(Fendle::WidgetManager* manager) override;
    void RemovedFromManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& g) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int a, int b) override;
    bool IsPointVisible(int x, int y) override;

    // ---- Saved state (the level's record in the current profile) ----
    // Writes the level and its objects; finish: the level is taken out of play.
    void SaveState(bool finish);
    // Applies the record after loading: flags, objects (by their names), carried captures.
    void RestoreState(const LevelState& record);
    void RemoveDeadObjects();

    // ---- GameObjectOwner ----
    GameObj_SelectionManager* GetSelectionManager() override { return mSelection.get(); }
    JigsawPuzzleInfo* GetJigsawPuzzleInfo() const override { return mContent.jigsaw.get(); }
    bool IsAutoCollectInProgress() const override { return mPuzzle.autoCollecting; }
    void SetAutoCollectInProgress(bool on) override { mPuzzle.autoCollecting = on; }
    const StringTable* GetLocationStrings() const override;
    const nstd::string& GetLevelName() const override { return mContent.levelName; }
    const nstd::string& GetLevelFolder() const override { return mContent.levelFolder; }
    bool GetDisableApplyBlinking() const override { return mContent.disableApplyBlinking; }
    bool IsRestoringLocation() const override;
    std::unique_ptr<ObjectSounds> MakeObjectSounds() override;
    void OpenDevelopObjectControl(GameObject& object, float x, float y) override;

    // ---- Read access ----
    LevelBoardOwner* Owner() const { return mOwner; }
    const LevelDesc& Desc() const { return mDesc; }
    const LevelContent& Content() const { return mContent; }
    LevelContent& Content() { return mContent; }
    const tesk::vector<GameObjectPtr>& Objects() const { return mObjects; }
    GameObject* FindObject(const nstd::string& fullName) const;
    // False when the content file did not read (told then): names into it are not told.
    bool ContentSound() const { return mContentSound; }
    // The local names of the objects taken out of the level in play (saved with it).
    const tesk::vector<nstd::string>& DeletedObjects() const { return mDeletedObjects; }
    // The objects of the content that were not made (a type told as naming nothing): the names
    // pointing at them are not told again.
    const tesk::vector<nstd::string>& UnmadeObjects() const { return mUnmadeObjects; }
    // Looks up every name the level's files gave (its content, containers and find list) once
    // the location's levels and what they point into are read, and tells each that names
    // nothing; a name is told once. Returns how many named nothing.
    int ResolveNames();
    // The names its files gave, until ResolveNames looks them up.
    const tesk::NameUses& NamesRead() const { return mNames; }
    GameObj_SelectionManager& SelectionManager() { return *mSelection; }
    Ovek::SGxVecGroup* SceneGroup() const { return mSceneGroup.get(); }
    Ovek::SGxPosition* SceneRoot() const { return mSceneRoot.get(); }
    const tesk::vector<BoardAnimaPtr>& BoardAnimas() const { return mBoardAnimas; }
    const nstd::string& GetLevelTitle() const { return mContent.levelTitle; }
    bool IsPopup() const { return mDesc.popup; }
    bool IsActive() const { return mActive; }
    bool IsClickable() const { return mClickable; }
    bool IsDestroyed() const { return mDestroyed; }
    bool IsVisualsPrepared() const { return mVisualsPrepared; }
    bool IsMouseInside() const { return mMouseInside; }
    // The location marks a level shown under the mouse as entered (and a hidden one as
    // left) without waiting for the mouse to move; the selection manager follows.
    void SetMouseInside(bool inside);
    // A level left by a jump keeps its lens images while the transition still shows it;
    // the transition releases them at its end.
    void SetLeftByJump(bool left) { mLeftByJump = left; }
    bool IsLeftByJump() const { return mLeftByJump; }
    TVector2<float> GetMousePos() const { return mMouse; }
    ZoomFader* PopupFader() const { return mPopupFader.get(); }
    GuiNodeButton* PopupCloseButton() const { return mCloseButton.get(); }
    boost::intrusive_ptr<Ovek::TheAmbientTrack> AmbientTrack() const { return mAmbient; }
    const Sqwrap::Object& Script() const { return mScript; }
    // The level's cursor motion path (null when the level file has none).
    gamelib::CursorMode* GetCursorMode() const { return mCursorMode.get(); }

    // The puzzle state, saved with the level.
    LevelPuzzle& Puzzle() { return mPuzzle; }
    const LevelPuzzle& Puzzle() const { return mPuzzle; }
    // Skip points that wait for their delay while the level is the current one.
    tesk::vector<GameEvent_SkipPoint>& DelayedSkipPoints() { return mDelayedSkipPoints; }

private:
    bool IsCurrentLevel() const;
    bool InsidePopupRect(int x, int y) const;
    void ReadOrbMode(VFS::IOArchive& ar);
    // The orb mode's images and lens while the level is on screen.
    void PrepareOrbMode();
    void ReleaseOrbMode();
    void UpdateOrbLens();
    // An ordinary level shows the location's light over its scene, under any popup.
    void DrawOrbLight(Fendle::Graphics& g);
    void ClosePopupByPlayer();
    void ReadGameObjectsElement(VFS::IOArchive& ar, tesk::vector<GameObject*>& keyObjects,
                                tesk::vector<GameObject*>& applyObjects);
    void ReadScriptObj(VFS::IOArchive& ar);
    // Reports a child element that an object refused; true when reading goes on after it.
    bool RefuseObjectChild(VFS::IOArchive& ar, const nstd::string& objectName);
    void HandKeyLinksToApplyObjects(const tesk::vector<GameObject*>& keyObjects,
                                    const tesk::vector<GameObject*>& applyObjects);
    void SubscribeEvents();
    void BindSceneItems(SGxTextSTVisitor* visitor,
                        tesk::vector<std::pair<nstd::string, Ovek::SGxNodePtr>>& byParent);
    void BindAnimations();
    bool RefuseSecondVisual(GameObject& object);
    int FindCursor(const char* name) const;
    void CallScript(const char* function, int a, int b, int c, int d);
    GameObject* FindByLocalName(const nstd::string& name) const;
    void ForEachSoundSet(const std::function<void(ObjectSoundPlayer&)>& each);
    LevelState* SavedRecord(bool forWrite) const;
    // Takes out the close-ups marked destroyed that are closed; the others check their objects.
    void UpdateContainers();

    LevelBoardOwner* mOwner;
    LevelDesc mDesc;
    LevelContent mContent;
    // The names the level's files gave, looked up by ResolveNames.
    tesk::NameUses mNames;
    bool mContentSound = true;
    Ovek::Generator<gamelib::event::GameUpdate> mGlobalUpdate;
    boost::intrusive_ptr<GameObj_SelectionManager> mSelection;
    gamelib::CursorModePtr mCursorMode;
    tesk::vector<GameObjectPtr> mObjects;
    boost::intrusive_ptr<Ovek::TheAmbientTrack> mAmbient;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSceneGroup;
    boost::intrusive_ptr<Ovek::SGxPosition> mSceneRoot;
    tesk::vector<BoardAnimaPtr> mBoardAnimas;
    boost::intrusive_ptr<GuiNodeButton> mCloseButton;
    boost::intrusive_ptr<InfoWindow> mPopupFrame;
    std::unique_ptr<ZoomFader> mPopupFader;
    Sqwrap::Object mScript;
    ScriptImageList mScriptImages;
    TVector2<float> mMouse{0.0f, 0.0f};
    bool mAddedNotDrawn = false;
    bool mDestroyed = false;
    bool mVisualsPrepared = false;
    OrbModePtr mOrbMode;
    tesk::vector<ContainerPtr> mContainers;
    std::unique_ptr<CISpyObjList> mFindList;
    HintPointList mKeptHints;
    int mHintGatherings = 0;
    bool mMouseInside = false;
    bool mLeftByJump = false;
    bool mActive = false;
    bool mClickable = true;
    LevelPuzzle mPuzzle;
    // Removed dead objects; the photo task waiting for its photo.
    tesk::vector<nstd::string> mDeletedObjects;
    tesk::vector<nstd::string> mUnmadeObjects;
    // Objects whose name an earlier object of the level carries (told as they were read).
    tesk::vector<nstd::string> mTwiceNamed;
    nstd::string mPendingPhoto;
    // Delayed events that count down while the level is the current one.
    tesk::vector<GameEvent_Container> mDelayedContainers;
    tesk::vector<GameEvent_SkipPoint> mDelayedSkipPoints;
};

using Level_BoardPtr = boost::intrusive_ptr<Level_Board>;
