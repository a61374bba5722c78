// GameObject: the base of every interactive object of a level: states, reaction blocks,
// links, collision shape, visual, glow, fade, animation handles and mouse answers.
#pragma once

#include "Events/GameEventRecords.h"
#include "GameObjects/GameAnima.h"
#include "GameObjects/GameObjectOwner.h"
#include "GameObjects/GameObjects_Settings.h"
#include "GameObjects/HintPoint.h"
#include "GameObjects/ObjCollision.h"
#include "GameObjects/Object_Container.h"
#include "GameObjects/PendingEvents.h"
#include "GameObjects/Selectable.h"
#include "Profile/ObjectState.h"
#include "gamelib/GameUpdate.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Subscriber.h"

#include <functional>
#include <memory>

class StringTable;

// The kind codes the object factory gives.
enum GameObjectKind : int32_t {
    kClickObj = 0,  // also BLOCKER_OBJ
    kAnimaObj = 1,
    kFreeObj = 2,
    kSpyObj = 3,
    kKeyObj = 4,
    kCollectedObj = 5,
    kApplyObj = 6,
    kCaptureObj = 7,
    kJigsawPuzzleObj = 8,
    kDragObj = 9,
};

// What an object's element is read with: the level's name (the prefix of object names),
// its folder, its string table (tooltips) and, for the default cursor of a "MouseUp" jump,
// whether a level of the location has that path: -1 none, 0 an ordinary level, 1 a popup.
struct GameObjectLoadContext {
    nstd::string levelPrefix;
    nstd::string levelFolder;
    const StringTable* strings = nullptr;
    std::function<int(const nstd::string& levelPath)> levelKind;
};

// Mouse and tooltip settings of an object.
struct Visibility_Info : Ovek::GCRefable {
    float mouse_enter = 0.0f;
    float fade_in = 0.0f;
    float fade_out = 0.0f;
    nstd::string tooltip;
    bool tooltip_advanced = false;
    int32_t cursor = -1;
    int32_t dragging_cursor = -1;
    bool cursor_given = false;
    bool disable_apply_blinking = false;
};

class GameObject : public Ovek::GCRefable,
                   public Selectable,
                   public Ovek::Subscriber<GameEvent_ChangeState>,
                   public Ovek::Subscriber<GameEvent_setDone>,
                   public Ovek::Subscriber<GameEvent_OnPhoto>,
                   public Ovek::Subscriber<GameEvent_setRight>,
                   public Ovek::Subscriber<gamelib::event::GameUpdate> {
public:
    // Default highlight colours: plain objects and dialog objects.
    static constexpr uint32_t kHighlight = 0xff6a5acd;
    static constexpr uint32_t kDialogHighlight = 0xff6495ed;
    // Depth of the glow picture below the object.
    static constexpr float kGlowDepthOffset = 0.09f;
    // Rectangle of an object without collision shape and visual.
    static constexpr Fendle::TRect<int32_t> kNoRect{300, 300, 10, 10};

    explicit GameObject(int32_t kind = kClickObj);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // ---- Reading and set-up ----
    virtual void LoadAttributes(VFS::IOArchive& ar, const StringTable* strings);
    // The factory qualifies the name between LoadAttributes and LoadChild.
    void SetFullName(const nstd::string& fullName);
    // One child element of the object's element; false stops the reading of the children.
    virtual bool LoadChild(VFS::IOArchive& ar, const GameObjectLoadContext& context);
    virtual void SetupInLevel(GameObjectOwner* level);
    void SetSceneGroup(Ovek::SGxVecGroup* group);
    virtual void AttachVisual(Object_Container* visual);
    virtual void CreateVisuals();
    virtual void ReleaseVisuals();
    // The path of the level animation bound to the object by name (its picture).
    virtual void SetAnimaPath(const nstd::string&) {}
    void SetContainerObject(GameObjectCloseUp* closeUp) { mCloseUp = closeUp; }
    GameObjectCloseUp* GetContainerObject() const { return mCloseUp; }
    // The level's request to skip the fade: the current direction's full period at once.
    void SkipFade();
    void SetLevelActive(bool active) { mLevelActive = active; }
    // Where the animation files of the object's handles come from; by default the file of
    // the level folder, the path and ".xml".
    using AnimaLoader = std::function<Ovek::AnimaContainerPtr(const GameAnimaDesc&)>;
    void SetAnimaLoader(AnimaLoader loader) { mAnimaLoader = std::move(loader); }

    // ---- States, blocks, links and done ----
    void ApplyState();
    void SetStateByIndex(int32_t index);
    void SetStateByName(const nstd::string& name);
    void SetStateNum(int32_t index);
    void SetStateName(const nstd::string& name);
    void ChangeState(const GameEvent_ChangeState& record);
    bool AcceptsEvent(const nstd::string& objectName) const;
    virtual void Finish();
    virtual void RunDone();
    void RunBlock(const nstd::string& name);
    void ExecuteBlock(const ReactionBlock& block);
    // Subscribes to the objects named in the links that the map holds.
    void ConnectLinks(const std::function<GameObject*(const nstd::string&)>& findObject);
    void ResetToFirstState();
    void SetRight(bool right);
    void ApplyAnimaAction(const AnimaAction& action);
    virtual void Update(float dt);

    void OnEvent(GameEvent_ChangeState& record) override;
    void OnEvent(GameEvent_setDone& record) override;
    void OnEvent(GameEvent_OnPhoto& record) override;
    void OnEvent(GameEvent_setRight& record) override;
    void OnEvent(gamelib::event::GameUpdate& record) override;
    Ovek::Generator<GameEvent_setRight>& RightGenerator() { return mRightGenerator; }

    // ---- Interaction ----
    virtual bool IsEnabled() const;
    virtual bool IsVisible() const { return mVisible; }
    virtual bool IsDead() const { return false; }
    virtual bool IsGlowing() const { return mHovered && mGlowReady; }
    virtual void DebugKill();
    void RunMouseUp() { RunBlock("MouseUp"); }
    bool ApplyObject(const nstd::string& name, bool run, bool wrongReactionAllowed);
    void SetContainerOpen(bool open);
    void RunMouseEnter(const nstd::string& carriedName);
    void RunMouseLeave();
    void UpdateMouseEnter(float dt);
    virtual bool HitTest(TVector2<float> point) const;

    // Selectable
    const nstd::string& GetName() const override { return mSettings.name; }
    void GetTooltip(nstd::string& text, TVector2<float> mouse) const override;
    int32_t GetCursorId() const override;
    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override;
    bool IsHit(const SelectionState& state) const override;
    float GetDepth() const override;
    Vector3 GetPos() const override { return mPosition; }
    bool AcceptsItems() const override { return !mVisibility.disable_apply_blinking; }
    bool SetCaptured(Selectable* capturer, bool on) override;
    Fendle::TRect<int32_t> GetRect() const override;
    void Draw(Fendle::Graphics& g, Fendle::TPoint<int32_t> origin, int32_t mode) override;
    nstd::string GetDebugText(Fendle::TRect<int32_t>& rect, Ovek::Color& colour) const override;
    void MouseEnter(GameObj_SelectionManager& manager) override;
    void MouseLeave(GameObj_SelectionManager& manager, bool quiet) override;
    void Deselect() override { RunBlock("Deselected"); }
    bool CanApply(const nstd::string& carriedName, const SelectionState& state) const override;
    void SetPos(const Vector3& position) override;
    int32_t GetMouseKind() const override { return kClick; }
    Ovek::GCRefable* GetLifetime() override { return this; }

    // ---- Saved state ----
    // Writes a fresh record of the object's local name.
    virtual void SaveState(ObjectState& record);
    // Takes the object back to a saved record; reactions run only where the level allows.
    virtual void RestoreState(const ObjectState& record);
    // The animation handles from the last restored record.
    void RestoreAnimas();
    const ObjectState& RestoredRecord() const { return mRestored; }

    // ---- Hints ----
    // Appends the object's hint points; covering objects may hide it.
    void CollectHintPoints(tesk::vector<HintPointPtr>& points, const tesk::vector<GameObject*>& covering,
                           HintSearchContext& context);
    // The rectangle a hint points at (moved into an open close-up); false when it cannot
    // be seen or reached.
    bool IsHintTargetVisible(Fendle::TRect<int32_t>& rect, HintSearchContext& context);
    bool IsOutsideHintArea(const Fendle::TRect<int32_t>& rect, const tesk::vector<GameObject*>& covering,
                           HintSearchContext& context);

    // ---- Look (the level's script methods) ----
    float getAngle() const { return mAngle; }
    void setAngle(float degrees);
    TVector2<float> getScale() const { return mScale; }
    void setScale(TVector2<float> scale);
    Ovek::Color getColor() const;
    void setColor(const Ovek::Color& colour);
    int32_t getAlpha() const;
    void setAlpha(int32_t alpha);
    int32_t getFrame() const;
    void setFrame(int32_t frame);
    bool IsMouseOver() const { return mHovered; }
    // The part of the name after its first ".".
    nstd::string GetLocalName() const;
    // A picture of the kind's own at a position, tinted by alpha, scaled when not 1.
    static Ovek::SGxNodePtr MakeObjectSprite(Fendle::Image* image, const Vector3& position, int32_t alpha,
                                             TVector2<float> scale);

    // ---- Read access ----
    int32_t Kind() const { return mKind; }
    const GameObjects_Settings& Settings() const { return mSettings; }
    GameObjects_Settings& Settings() { return mSettings; }
    const Visibility_Info& Visibility() const { return mVisibility; }
    int32_t StateIndex() const { return mStateIndex; }
    // The name of the current state (empty without states).
    nstd::string GetStateName() const;
    bool IsFinished() const { return mFinished; }
    bool IsLinked() const { return mLinked; }
    bool IsRight() const { return mRight; }
    bool IsIncoming() const { return mIncoming; }
    bool IsHintOn() const { return mHintOn; }
    bool DontWasteHint() const { return mDontWasteHint; }
    bool IsHovered() const { return mHovered; }
    bool IsCaptured() const { return mCaptured; }
    bool IsSelected() const { return mSelected; }
    const Vector3& Position() const { return mPosition; }
    bool FirstStateExecute() const { return mSettings.first_state_execute; }
    bool IncomingOnlyInLevel() const { return mIncomingOnlyInLevel; }
    bool HideOnPhoto() const { return mHideOnPhoto; }
    Ovek::Color HighlightColor() const { return mHighlight; }
    const ObjCollision* Collision() const { return mCollision.get(); }
    Object_Container* Visual() const { return mVisual.get(); }
    Ovek::SGxVecGroup* Group() const { return mGroup.get(); }
    Ovek::SGxNode* GlowSprite() const { return mGlow.get(); }
    float GlowAlpha() const { return mGlowAlpha; }
    const GameAnimaList& Animas() const { return mAnimas; }
    const tesk::vector<GameAnimaDesc>& AnimaDescs() const { return mAnimaDescs; }
    const PendingEvents<GameEvent_ChangeState>& PendingStates() const { return mPendingStates; }
    const PendingEvents<GameEvent_setDone>& PendingDones() const { return mPendingDones; }
    const PendingEvents<AnimaAction>& PendingAnimas() const { return mPendingAnimas; }
    GameObjectOwner* Level() const { return mLevel; }
    // The sound set the level made for the object (null without one).
    ObjectSounds* Sounds() const { return mSounds.get(); }
    // The cursor the object shows (the level sets it when the difficulty changes).
    void SetCursorId(int32_t cursor) { mVisibility.cursor = cursor; }
    const ParticleRequest& Particles() const { return mParticles; }

protected:
    void SetVisible(bool visible);
    virtual void SetVisualAlpha(float dt);
    // Advances the fade by dt and answers the picture's alpha (0..1).
    float AdvanceFade(float dt);
    void UpdateGlow(float dt);
    // The object's state: a state's flags or the done flags.
    void TakeFlags(const StateFlags& flags);
    const ReactionBlock* EnsureBlock(const char* name);
    void AddDefaultSound(const char* blockName, const char* path, bool cursorPan);
    void SetCursorByName(const char* name);
    void CreateAnimas();
    Ovek::AnimaContainerPtr LoadAnimaFile(const GameAnimaDesc& desc) const;
    // The current player's difficulty (0 without a player).
    static int32_t CurrentDifficulty();
    // Settings values the object reads.
    static float PanoramaCoefficient();
    static float CircleSpeed();
    static float DefaultFadeIn();
    static float DefaultFadeOut();
    void ChooseMouseUpCursor(const GameObjectLoadContext& context);

    int32_t mKind;
    GameObjects_Settings mSettings;
    Visibility_Info mVisibility;
    tesk::vector<GameAnimaDesc> mAnimaDescs;

    int32_t mStateIndex = 0;
    bool mEnabled = true;
    bool mVisible = true;
    bool mIncoming = true;
    bool mRight = false;
    bool mHintOn = false;
    bool mDontWasteHint = false;
    bool mFinished = false;
    bool mLinked = false;

    bool mSelected = false;  // carried (the kinds the player picks up set it)
    bool mHovered = false;
    bool mGlowReady = false;
    bool mMouseEnterPending = false;
    nstd::string mMouseEnterName;
    float mMouseEnterTimer = 0.0f;
    bool mCaptured = false;
    Selectable* mCapturer = nullptr;
    bool mContainerOpen = false;
    bool mLevelActive = false;
    bool mIncomingOnlyInLevel = false;
    bool mHideOnPhoto = false;

    GameObjectOwner* mLevel = nullptr;
    GameObjectCloseUp* mCloseUp = nullptr;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSceneGroup;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mGroup;
    boost::intrusive_ptr<Ovek::SGxColor> mColorNode;
    Object_ContainerPtr mVisual;
    boost::intrusive_ptr<Ovek::SGxSprite> mGlow;
    Ovek::SGxSpriteColor* mGlowColor = nullptr;  // owned by the glow sprite
    float mFadeTimer = 0.0f;
    float mGlowDelayTimer = 0.0f;
    float mGlowPeriodTimer = 0.0f;
    float mGlowAlpha = 0.0f;
    ParticleRequest mParticles;
    Ovek::Color mHighlight{kHighlight};
    Vector3 mPosition;
    float mAngle = 0.0f;  // degrees
    TVector2<float> mScale{1.0f, 1.0f};
    bool mTransformTaken = false;

    ObjCollisionPtr mCollision;
    GameAnimaList mAnimas;
    PendingEvents<GameEvent_ChangeState> mPendingStates;
    PendingEvents<GameEvent_setDone> mPendingDones;
    PendingEvents<AnimaAction> mPendingAnimas;
    std::unique_ptr<ObjectSounds> mSounds;
    AnimaLoader mAnimaLoader;
    ObjectState mRestored;
    Ovek::Generator<GameEvent_setRight> mRightGenerator;
};

using GameObjectPtr = boost::intrusive_ptr<GameObject>;
