// Game objects: set-up in the level, visuals, look, states, reaction blocks, links and done.
#include "GameObjects/GameObject.h"

#include "Events/AnimaAction.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameHost.h"
#include "Events/Screen.h"
#include "Profile/ProfileManager.h"
#include "Settings/Settings.h"
#include "sqwrap/NativeHandles.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>
#include <cmath>

namespace {

// Carries a game object from set-up in its level to its done state. SetupInLevel fills in default
// sounds, cursors, a state and the animation handles; AttachVisual and CreateVisuals then put it
// into the scene and register its sounds. Events arrive by object name, pass AcceptsEvent, and run
// at once or wait in pending queues that Update empties. A state change or Finish first takes its
// flags and then executes a reaction block, which may send events, play sounds and drive
// animations. Reactions can alter or release the object, hence the copies and self-references
// around them.
bool AppPropText(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && !props->GetString(key, nstd::string()).empty();
}

} // namespace

GameObject::GameObject(int32_t kind) : mKind(kind), mGroup(new Ovek::SGxVecGroup())
{
    mSettings.glow_delay = 0.0f;
    mVisibility.fade_in = DefaultFadeIn();
    mVisibility.fade_out = DefaultFadeOut();
    const GameHost* app = GetGameHost();
    // -1 stands for no cursor, as in the test that SetupInLevel makes on the normal one.
    mVisibility.dragging_cursor = app != nullptr ? app->FindCursor("CURSOR_DRAGGING") : -1;
}

GameObject::~GameObject()
{
    // A script that kept the object now gets a script error when it uses it.
    Sqwrap::ForgetNativeHandle(this);
    if (mSounds)
        mSounds->Reset();
    if (mSceneGroup && mGroup)
        mSceneGroup->removeChild(mGroup.get());
    // Unlink erases the handle from mAnimas, which ends the loop. It also clears the handle's list
    // pointer, so a handle still held elsewhere does not reach into the destroyed list.
    while (!mAnimas.empty())
        mAnimas.front()->Unlink();
    // Each event type has its own Subscriber base with its own UnsubscribeAll; the cast picks
    // which one is called.
    static_cast<Ovek::Subscriber<GameEvent_ChangeState>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<GameEvent_setDone>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<GameEvent_OnPhoto>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<GameEvent_setRight>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<gamelib::event::GameUpdate>*>(this)->UnsubscribeAll();
}

nstd::string GameObject::GetStateName() const
{
    if (mStateIndex < 0 || static_cast<size_t>(mStateIndex) >= mSettings.states.size())
        return nstd::string();
    return mSettings.states[static_cast<size_t>(mStateIndex)].name;
}

nstd::string GameObject::GetLocalName() const
{
    const nstd::string& name = mSettings.name;
    const size_t dot = name.find('.');
    // Cuts at the first dot only: "room.key.2" gives "key.2", and a name without a dot is returned
    // whole.
    return dot == nstd::string::npos ? name : name.SubString(dot + 1);
}

// ---- Set-up ----

const ReactionBlock* GameObject::EnsureBlock(const char* name)
{
    if (mSettings.FindBlock(name) == nullptr) {
        ReactionBlock empty;
        mSettings.AddBlock(name, empty);
    }
    // Looked up again, so the result points at the stored block and not at the local one.
    return mSettings.FindBlock(name);
}

void GameObject::AddDefaultSound(const char* blockName, const char* path, bool cursorPan)
{
    EnsureBlock(blockName);
    for (ReactionBlock& block : mSettings.blocks) {
        // Sounds given by the content win, and a second call adds nothing because the block is no
        // longer empty. Several blocks may share the name, so the search goes on.
        if (block.name != blockName || !block.sounds.empty())
            continue;
        SoundAction& sound = block.sounds.emplace_back();
        sound.mPath = path;
        // CreateVisuals registers only sounds whose state is 1.
        sound.mState = 1;
        sound.mUseCursorPan = cursorPan;
        sound.optional = true;
    }
}

void GameObject::SetupInLevel(GameObjectOwner* level)
{
    mLevel = level;
    // The level can switch blinking off for an object that allows it, but cannot switch it back on
    // for one that has it disabled.
    if (level != nullptr && !mVisibility.disable_apply_blinking)
        mVisibility.disable_apply_blinking = level->GetDisableApplyBlinking();
    if (level != nullptr)
        mSounds = level->MakeObjectSounds();

    auto cursorPanAll = [this](const char* blockName) {
        for (ReactionBlock& block : mSettings.blocks) {
            if (block.name == blockName) {
                for (SoundAction& sound : block.sounds)
                    sound.mUseCursorPan = true;
            }
        }
    };
    auto defaultCursor = [this](const char* name) {
        if (mVisibility.cursor == -1)
            SetCursorByName(name);
    };
    switch (mKind) {
    case kSpyObj:
        AddDefaultSound("Done", "Sounds/Objects/default_ISpy_solved", false);
        defaultCursor("CURSOR_HAND");
        break;
    case kKeyObj:
        AddDefaultSound("MouseUp", "Sounds/Objects/default_key_taken", false);
        AddDefaultSound("Done", "Sounds/Objects/default_key_solved", false);
        defaultCursor("CURSOR_HAND");
        break;
    case kCollectedObj:
        defaultCursor("CURSOR_QUEST");
        break;
    case kApplyObj: {
        AddDefaultSound("MouseUp", "Sounds/Objects/default_apply_taken", false);
        EnsureBlock("Deselect");
        cursorPanAll("Deselect");
        AddDefaultSound("Done", "Sounds/Objects/default_apply_solved", false);
        // Runs after the default sound was added, so that one follows the cursor too.
        cursorPanAll("Done");
        if (mVisibility.cursor == -1) {
            // Difficulty 0 also covers the case of no profile manager, so the hand is shown then
            // as well.
            if (AppPropText("CURSOR_Hand_On_Apply") || CurrentDifficulty() == 0)
                SetCursorByName("CURSOR_HAND");
            else
                SetCursorByName("CURSOR_POINTER");
        }
        break;
    }
    case kCaptureObj:
        EnsureBlock("Done");
        // Runs before the default sound is added: sounds from the content follow the cursor, the
        // default one keeps its false.
        cursorPanAll("Done");
        AddDefaultSound("Done", "Sounds/Objects/default_capture_solved", false);
        defaultCursor("CURSOR_HAND");
        break;
    case kClickObj:
    case kFreeObj:
        defaultCursor("CURSOR_HAND");
        break;
    default:
        break;
    }
    // Covers the kinds without a case above, and those whose named cursor left the value at -1.
    defaultCursor("CURSOR_HAND");

    if (mKind == kFreeObj || mKind == kSpyObj) {
        EnsureBlock("MouseUp");
        for (ReactionBlock& block : mSettings.blocks) {
            // Releasing the mouse on these kinds finishes them through an event to their own name,
            // so AcceptsEvent still has its say. Each call appends one more event, so set-up
            // belongs to be run once.
            if (block.name == "MouseUp")
                block.events.dones.push_back(GameEvent_setDone{mSettings.name, 0.0f});
        }
    }
    // Guarantees a state 0, which ResetToFirstState and the release of links go to.
    if (mSettings.states.empty()) {
        StateInfo only;
        static_cast<StateFlags&>(only) = mSettings.defaultStateFlags;
        mSettings.states.push_back(only);
    }
    // Needs mLevel set, since the files are looked for in the level's folder.
    CreateAnimas();
}

void GameObject::CreateAnimas()
{
    const size_t prefix = std::char_traits<char>::length(GameAnimaDesc::kRefPrefix);
    for (const GameAnimaDesc& desc : mAnimaDescs) {
        if (desc.path.StartsWith(GameAnimaDesc::kRefPrefix)) {
            // "!ref:door" gives the id "door". Only handles already made are searched, so the
            // referenced element has to come first.
            const nstd::string id = desc.path.SubString(prefix);
            auto shared = std::find_if(mAnimas.begin(), mAnimas.end(),
                                       [&id](const GameAnimaPtr& handle) { return handle->Id() == id; });
            if (shared == mAnimas.end()) {
                ReportContentError(mSettings.name + ": Anima.Container '" + desc.id + "' -> path '" + WrittenPath(desc.path) +
                                   "' names no earlier animation of the object");
                continue;
            }
            // The empty container marks a shared handle; AttachVisual skips it and so does not
            // bind the same animation twice.
            GameAnima::Create(desc, (*shared)->ControlPtr(), Ovek::AnimaContainerPtr(), mAnimas);
            continue;
        }
        Ovek::AnimaContainerPtr container = mAnimaLoader ? mAnimaLoader(desc) : LoadAnimaFile(desc);
        if (!container || !container->control) {
            ReportContentError(mSettings.name + ": Anima.Container '" + desc.id + "' -> no animation in '" +
                               desc.path + "'");
            continue;
        }
        // Copied out before the call below moves the container away.
        boost::intrusive_ptr<Ovek::AnimaControl> control = container->control;
        GameAnima::Create(desc, std::move(control), std::move(container), mAnimas);
    }
}

void GameObject::SetSceneGroup(Ovek::SGxVecGroup* group)
{
    // Only leaves the old group. Entering the new one is left to CreateVisuals.
    if (mSceneGroup && mSceneGroup.get() != group)
        mSceneGroup->removeChild(mGroup.get());
    mSceneGroup = group;
}

void GameObject::AttachVisual(Object_Container* visual)
{
    // The colour node wraps the old visual's node, so removing it takes the old visual out of the
    // group.
    if (mVisual && mColorNode)
        mGroup->removeChild(mColorNode.get());
    mColorNode.reset();
    mVisual = visual;
    if (!mVisual)
        return;
    // A visual whose node is already in the level scene gets no colour node, so setColor, setAlpha
    // and the fade do nothing to it.
    if (!mVisual->nodeInLevelScene) {
        Ovek::SGxNodePtr node = mVisual->GetNode();
        mColorNode = new Ovek::SGxColor(Ovek::Color(255, 255, 255, 255), node.get());
        mGroup->addChild(mColorNode.get());
        // A colour restored before the visual existed.
        if (mRestored.save_pos && !mRestored.id.empty())
            mColorNode->setColor(Ovek::Color(mRestored.colorR, mRestored.colorG, mRestored.colorB, mRestored.colorA));
    }
    if (mCollision && !mCollision->DepthGiven())
        mCollision->SetDepth(mVisual->GetPosition().z);
    for (const GameAnimaPtr& handle : mAnimas) {
        if (handle->Container())
            mVisual->BindAnimation(*handle->Refresh()->Container());
    }
    // The first visual gives the object its position, angle and scale. Any later one is given the
    // object's values instead, so replacing a visual keeps the place. Visuals measure angles in
    // radians, the object in degrees.
    if (!mTransformTaken) {
        mPosition = mVisual->GetPosition();
        mAngle = mVisual->GetAngle() / ObjCollision::kDegreesToRadians;
        mScale = mVisual->GetScale();
        mTransformTaken = true;
    }
    SetPos(mPosition);
    setAngle(mAngle);
    setScale(mScale);
}

void GameObject::CreateVisuals()
{
    if (mSceneGroup && !mSceneGroup->hasChild(mGroup.get()))
        mSceneGroup->addChild(mGroup.get());
    if (!mVisual) {
        if (mCollision) {
            const Fendle::TRect<int32_t> rect = mCollision->GetRect();
            // Without a visual the object sits at the centre of its collision rectangle: x 100 and
            // width 40 give 120.
            mPosition = Vector3(static_cast<float>(rect.mX) + static_cast<float>(rect.mWidth) * 0.5f,
                                static_cast<float>(rect.mY) + static_cast<float>(rect.mHeight) * 0.5f,
                                mCollision->Depth());
        } else {
            // Content without anything to show or to hit: the object stays inert. A
            // developer is told at once; a player's game goes on.
            ReportContentError(mSettings.name + ": the object has neither a visual nor a Collision");
            if (tesk::gDeveloperMode) {
                if (GameHost* app = GetGameHost())
                    app->RequestQuit();
            }
        }
    }
    if (mLevel != nullptr && !mGlow) {
        // The glow is an optional image named after the object, "key_g" for "room.key"; without
        // one the object simply has no glow sprite.
        const nstd::string path = mLevel->GetLevelFolder() + GetLocalName() + "_g";
        if (boost::intrusive_ptr<Fendle::Image> image = Fendle::Image::GetImage(path)) {
            mGlow = new Ovek::SGxSprite(image.get());
            mGlow->setOffset(Vector3(mPosition.x, mPosition.y, mPosition.z - kGlowDepthOffset));
            mGlowColor = new Ovek::SGxSpriteColor(Ovek::Color(255, 255, 255, 0));
            mGlow->attachFramer(mGlowColor);
            mGroup->addChild(mGlow.get());
        }
    }
    if (mVisual)
        mVisual->SetParticleState(mParticles);
    if (mSounds && !(tesk::gDeveloperMode && AppPropText("DontLoadSounds"))) {
        // Positions inside a close-up are relative to it, so its left edge is added to get a place
        // on the screen.
        const float left = mCloseUp != nullptr ? static_cast<float>(mCloseUp->GetLeft()) : 0.0f;
        for (ReactionBlock& block : mSettings.blocks) {
            for (SoundAction& sound : block.sounds) {
                if (sound.mPath.empty() || sound.mState != 1)
                    continue;
                const float x = mPosition.x + left;
                // Maps the screen from left to right onto -1..1: a quarter of the width gives 0.25
                // * 2 - 1 = -0.5 before the two coefficients, the middle gives 0. The clamp holds
                // the range when the coefficients exceed 1.
                sound.mPan = std::clamp((x / kScreenWidth * 2.0f - 1.0f) * PanoramaCoefficient() * sound.mPanCoeff, -1.0f,
                                        1.0f);
                mSounds->Register(sound);
            }
        }
    }
    for (ReactionBlock& block : mSettings.blocks) {
        if (block.name != "MouseUp")
            continue;
        // Level jumps started by a click get the object's position as their effect arguments, so
        // this has to follow the choice of position above.
        for (GameEvent_JumpLevel& jump : block.events.jumps) {
            jump.effect_arg1 = mPosition.x;
            jump.effect_arg2 = mPosition.y;
        }
    }
}

void GameObject::ReleaseVisuals()
{
    mVisual.reset();
    mColorNode.reset();
    // With mGlow empty, a later CreateVisuals loads the glow again. The stored position, angle and
    // scale stay and go to the next visual.
    mGlow.reset();
    mGlowColor = nullptr;
    mGroup->clear();
    if (mSceneGroup)
        mSceneGroup->removeChild(mGroup.get());
}

void GameObject::SkipFade()
{
    // Puts the timer at the end of the running fade; the zero step then writes the final alpha,
    // 255 when visible and 0 when hidden.
    mFadeTimer = mVisible ? mVisibility.fade_in : mVisibility.fade_out;
    SetVisualAlpha(0.0f);
}

// ---- Look ----

void GameObject::SetPos(const Vector3& position)
{
    mPosition = position;
    if (mVisual)
        mVisual->SetPosition(position);
}

void GameObject::setAngle(float degrees)
{
    mAngle = degrees;
    if (mVisual)
        mVisual->SetAngle(degrees * ObjCollision::kDegreesToRadians);
}

void GameObject::setScale(TVector2<float> scale)
{
    mScale = scale;
    if (mVisual)
        mVisual->SetScale(scale);
}

Ovek::Color GameObject::getColor() const
{
    return mColorNode ? mColorNode->color() : Ovek::Color(255, 255, 255, 255);
}

void GameObject::setColor(const Ovek::Color& colour)
{
    if (mColorNode)
        mColorNode->setColor(colour);
}

int32_t GameObject::getAlpha() const
{
    return mColorNode ? mColorNode->color().a : 255;
}

void GameObject::setAlpha(int32_t alpha)
{
    // The value lasts until the next Update, which writes the alpha of the fade over it.
    if (!mColorNode)
        return;
    Ovek::Color colour = mColorNode->color();
    colour.a = std::clamp(alpha, 0, 255);
    mColorNode->setColor(colour);
}

int32_t GameObject::getFrame() const
{
    return mVisual ? mVisual->GetFrame() : 0;
}

void GameObject::setFrame(int32_t frame)
{
    if (mVisual)
        mVisual->SetFrame(frame);
}

Ovek::SGxNodePtr GameObject::MakeObjectSprite(Fendle::Image* image, const Vector3& position, int32_t alpha,
                                              TVector2<float> scale)
{
    boost::intrusive_ptr<Ovek::SGxSprite> sprite(new Ovek::SGxSprite(image));
    sprite->setOffset(position);
    // Adds the scale framer only when the scale is more than 0.1 away from (1, 1): 1.05 on both
    // axes gives 0.005 and is left out, 1.2 on both gives 0.08 and is applied.
    if ((scale.x - 1.0f) * (scale.x - 1.0f) + (scale.y - 1.0f) * (scale.y - 1.0f) > 0.01f)
        sprite->attachFramer(new Ovek::SGxSpriteScale(scale.x, scale.y));
    sprite->attachFramer(new Ovek::SGxSpriteColor(Ovek::Color(255, 255, 255, alpha)));
    return sprite;
}

// ---- Fade and glow ----

void GameObject::SetVisible(bool visible)
{
    // The fade restarts only on a real change, so states that repeat the same visibility do not
    // make the object flicker.
    if (visible != mVisible)
        mFadeTimer = 0.0f;
    mVisible = visible;
}

float GameObject::AdvanceFade(float dt)
{
    const float period = mVisible ? mVisibility.fade_in : mVisibility.fade_out;
    // The timer counts up in both directions and the result is mirrored for hiding: 0.2 s into a
    // period of 0.5 gives 0.4 when appearing and 0.6 when vanishing. A period of zero or less
    // completes at once, and std::max keeps the clamp's upper bound from falling below its lower
    // one.
    mFadeTimer = std::clamp(mFadeTimer + dt, 0.0f, std::max(period, 0.0f));
    const float factor = period > 0.0f ? mFadeTimer / period : 1.0f;
    return mVisible ? factor : 1.0f - factor;
}

void GameObject::SetVisualAlpha(float dt)
{
    const float alpha = AdvanceFade(dt);
    if (!mColorNode)
        return;
    Ovek::Color colour = mColorNode->color();
    colour.a = static_cast<int32_t>(alpha * 255.0f);
    mColorNode->setColor(colour);
}

void GameObject::UpdateGlow(float dt)
{
    const float delay = mSettings.glow_delay;
    if (delay > 0.0f) {
        // Hover time builds up and drains again at the same pace; the glow becomes ready only when
        // it reaches the whole delay.
        mGlowDelayTimer = std::clamp(mGlowDelayTimer + (mHovered ? dt : -dt), 0.0f, delay);
        if (mGlowDelayTimer >= delay)
            mGlowReady = true;
    } else if (mHovered) {
        mGlowReady = true;
    }
    const bool glowing = IsGlowing();
    const float period = mSettings.glow_period;
    // The sign of the period picks the method. Negative changes alpha by CircleSpeed units a
    // second; positive spreads 0..255 over the period, so 0.5 s of 2 s gives 63.75; zero switches
    // at once.
    if (period < 0.0f) {
        mGlowAlpha = std::clamp(mGlowAlpha + (glowing ? dt : -dt) * CircleSpeed(), 0.0f, 255.0f);
    } else if (period > 0.0f) {
        mGlowPeriodTimer = std::clamp(mGlowPeriodTimer + (glowing ? dt : -dt), 0.0f, period);
        mGlowAlpha = mGlowPeriodTimer / period * 255.0f;
    } else {
        mGlowAlpha = glowing ? 255.0f : 0.0f;
    }
    if (mGlow) {
        // Only x and y follow the object; the depth set when the sprite was made is kept.
        Vector3 offset = mGlow->offset();
        offset.x = mPosition.x;
        offset.y = mPosition.y;
        mGlow->setOffset(offset);
        if (mGlowColor != nullptr)
            mGlowColor->setColor(Ovek::Color(255, 255, 255, static_cast<int32_t>(mGlowAlpha)));
    }
}

// ---- States, blocks, links and done ----

void GameObject::TakeFlags(const StateFlags& flags)
{
    mEnabled = flags.enable;
    SetVisible(flags.visible);
    mIncoming = flags.incoming;
}

void GameObject::ApplyState()
{
    if (mStateIndex < 0 || static_cast<size_t>(mStateIndex) >= mSettings.states.size())
        return;
    const bool wasEnabled = mEnabled;
    // A copy, because SetRight below sends an event whose receivers may change this object's
    // settings.
    const StateInfo state = mSettings.states[static_cast<size_t>(mStateIndex)];
    TakeFlags(state);
    SetRight(state.right);
    mHintOn = (state.hintBits & StateFlags::kEnableToHint) != 0;
    mDontWasteHint = (state.hintBits & StateFlags::kDontWasteHint) != 0;
    // Index 0 looks for the block "State0". A state without a block keeps the particles of the one
    // before.
    const ReactionBlock* block = mSettings.FindBlock(StrFormat("State%d", static_cast<int>(mStateIndex)));
    if (block != nullptr) {
        mParticles = block->particles;
        if (mVisual)
            mVisual->SetParticleState(mParticles);
    }
    // When the flag is off, the first state applied takes its flags and particles but skips the
    // reactions. It is then switched on, so later changes run them.
    if (!mSettings.first_state_execute)
        mSettings.first_state_execute = true;
    else if (block != nullptr)
        ExecuteBlock(*block);
    // Sent only when the enabled flag really changed, not on each state change.
    if (mEnabled != wasEnabled && mLevel != nullptr)
        Ovek::GenerateEvent(GameEvent_stateHaseBeenChanged{mLevel->GetLevelName()});
}

void GameObject::SetStateByIndex(int32_t index)
{
    if (mFinished || index < 0 || static_cast<size_t>(index) >= mSettings.states.size())
        return;
    mStateIndex = index;
    ApplyState();
}

void GameObject::SetStateByName(const nstd::string& name)
{
    if (mFinished)
        return;
    for (size_t i = 0; i < mSettings.states.size(); ++i) {
        // Several states may carry the name; each is applied in turn and the last one stays. A
        // reaction of one may finish the object, which ends the walk.
        if (mFinished)
            return;
        if (mSettings.states[i].name == name) {
            mStateIndex = static_cast<int32_t>(i);
            ApplyState();
        }
    }
}

void GameObject::SetStateNum(int32_t index)
{
    // Going to the current state again is ignored unless goto_the_same_state asks for its
    // reactions to repeat.
    if (mSettings.goto_the_same_state || index != mStateIndex)
        SetStateByIndex(index);
}

void GameObject::SetStateName(const nstd::string& name)
{
    const bool same = mStateIndex >= 0 && static_cast<size_t>(mStateIndex) < mSettings.states.size() &&
                      mSettings.states[static_cast<size_t>(mStateIndex)].name == name;
    if (mSettings.goto_the_same_state || !same)
        SetStateByName(name);
}

void GameObject::ChangeState(const GameEvent_ChangeState& record)
{
    // A name takes precedence; the offset is read only without one.
    if (!record.state_name.empty()) {
        SetStateName(record.state_name);
        return;
    }
    const int32_t count = static_cast<int32_t>(mSettings.states.size());
    if (count == 0)
        return;
    // Each step wraps; only the remainder of a long walk matters.
    const int64_t steps = static_cast<int64_t>(record.offset) % count;
    // Adding count before the last remainder keeps the result in range for negative steps: with 3
    // states, index 0 and offset -7, the step is -1 and the result 2. The 64-bit sums cannot
    // overflow.
    SetStateNum(static_cast<int32_t>(((static_cast<int64_t>(mStateIndex) + steps) % count + count) % count));
}

bool GameObject::AcceptsEvent(const nstd::string& objectName) const
{
    // A linked object takes no state or done events until its links have let it go.
    if (mFinished || mLinked || objectName != mSettings.name)
        return false;
    if (mStateIndex < 0 || static_cast<size_t>(mStateIndex) >= mSettings.states.size() ||
        !mSettings.states[static_cast<size_t>(mStateIndex)].incoming)
        return false;
    return !mIncomingOnlyInLevel || mLevelActive;
}

void GameObject::OnEvent(GameEvent_ChangeState& record)
{
    if (!AcceptsEvent(record.obj_name))
        return;
    // True means that the event is due now; otherwise it stays queued and Update runs it. The
    // acceptance test is made on arrival and is not repeated then.
    if (mPendingStates.Arrive(record))
        ChangeState(record);
}

void GameObject::OnEvent(GameEvent_setDone& record)
{
    if (!AcceptsEvent(record.obj_name))
        return;
    if (mPendingDones.Arrive(record))
        Finish();
}

void GameObject::OnEvent(GameEvent_OnPhoto& record)
{
    if (!mSceneGroup)
        return;
    if (record.on) {
        // The check keeps the group from being added twice when the event repeats.
        if (!mSceneGroup->hasChild(mGroup.get()))
            mSceneGroup->addChild(mGroup.get());
    } else {
        mSceneGroup->removeChild(mGroup.get());
    }
}

void GameObject::OnEvent(gamelib::event::GameUpdate& record)
{
    Update(record.dt);
}

void GameObject::Finish()
{
    if (mFinished)
        return;
    // Set before the reactions run, so a done event or a Finish call that comes back from them
    // returns at once.
    mFinished = true;
    static_cast<Ovek::Subscriber<GameEvent_setDone>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<GameEvent_setRight>*>(this)->UnsubscribeAll();
    static_cast<Ovek::Subscriber<GameEvent_ChangeState>*>(this)->UnsubscribeAll();
    RunDone();
}

void GameObject::RunDone()
{
    // A done reaction may release the level's last reference to this object.
    GameObjectPtr keep(this);
    TakeFlags(mSettings.doneFlags);
    // Overrides the incoming flag that the done flags have just set: a finished object accepts
    // nothing, whatever the content says.
    mIncoming = false;
    // Objects linked to this one hear of it here, before the Done block runs.
    SetRight(true);
    if (mCloseUp != nullptr)
        mCloseUp->ObjectDone(*this);
    if (const ReactionBlock* block = mSettings.FindBlock("Done")) {
        mParticles = block->particles;
        if (mVisual)
            mVisual->SetParticleState(mParticles);
        ExecuteBlock(*block);
    }
    if (mLevel != nullptr)
        Ovek::GenerateEvent(GameEvent_stateHaseBeenChanged{mLevel->GetLevelName()});
}

void GameObject::RunBlock(const nstd::string& name)
{
    if (const ReactionBlock* block = mSettings.FindBlock(name))
        ExecuteBlock(*block);
}

void GameObject::ExecuteBlock(const ReactionBlock& source)
{
    // While a location is being restored, states and flags are still applied, but their reactions
    // are not played a second time.
    if (mLevel != nullptr && mLevel->IsRestoringLocation())
        return;
    // The reactions may change this object's blocks or release it: run from copies.
    GameObjectPtr keep(this);
    const ReactionBlock block(source);
    block.Execute();
    for (const AnimaAction& action : block.animations)
        ApplyAnimaAction(action);
    if (mSounds) {
        // Passes on whether the sounds may be heard: in the active level, or anywhere for an
        // object with global_update.
        const bool audible = mSettings.global_update || mLevelActive;
        for (const SoundAction& sound : block.sounds)
            mSounds->Play(sound, audible);
    }
}

void GameObject::ConnectLinks(const std::function<GameObject*(const nstd::string&)>& findObject)
{
    for (const LinkedObject& link : mSettings.links.objects) {
        GameObject* other = findObject ? findObject(link.name) : nullptr;
        if (other == nullptr)
            continue;
        other->RightGenerator().Subscribe(this, 0);
        // Set only when at least one named object was found, so an object whose links all fail to
        // resolve behaves as an unlinked one.
        mLinked = true;
    }
}

void GameObject::OnEvent(GameEvent_setRight& record)
{
    if (!mLinked)
        return;
    bool named = false;
    for (LinkedObject& link : mSettings.links.objects) {
        if (link.name == record.name) {
            // A link can turn back to not right; the object is released only at a moment when all
            // of them are right together.
            link.right = record.right != 0;
            named = true;
        }
    }
    if (!named || mSettings.links.objects.empty())
        return;
    for (const LinkedObject& link : mSettings.links.objects) {
        if (!link.right)
            return;
    }
    // An empty list while mLinked is still set is the sign for Update that the links are satisfied
    // and the delay is running.
    mSettings.links.objects.clear();
    static_cast<Ovek::Subscriber<GameEvent_setRight>*>(this)->UnsubscribeAll();
    if (mSettings.links.delay <= 0.0f) {
        // Cleared before the state change, so that events sent by the reactions of state 0 can
        // already reach this object.
        mLinked = false;
        SetStateByIndex(0);
    }
}

void GameObject::ResetToFirstState()
{
    if (!mLinked) {
        SetStateByIndex(0);
        return;
    }
    // A linked object waits disabled and deaf to events, with the look and the right flag that its
    // links prescribe, until they let it go.
    mEnabled = false;
    SetVisible(mSettings.links.visible);
    mIncoming = false;
    SetRight(mSettings.links.right);
}

void GameObject::SetRight(bool right)
{
    mRight = right;
    // Sent on every call, even when the value is unchanged, so subscribers must accept repeats.
    mRightGenerator.Generate(GameEvent_setRight{mSettings.name, right ? 1 : 0});
}

void GameObject::ApplyAnimaAction(const AnimaAction& action)
{
    auto found = std::find_if(mAnimas.begin(), mAnimas.end(),
                              [&action](const GameAnimaPtr& handle) { return handle->Id() == action.id; });
    if (found == mAnimas.end())
        return;
    if (action.delay > 0.0f) {
        // Update hands the action back with a zero delay, and the handle is then looked up by id
        // again.
        mPendingAnimas.Arrive(action);
        return;
    }
    // Play reorders mAnimas, which makes the iterator unusable; this reference does not depend on
    // the list.
    GameAnimaPtr handle = *found;
    const bool running = handle->Control().isPlaying();
    // Only stored here: the control takes the new rate when Play runs, which is why this comes
    // before it.
    if (action.has_play_rate)
        handle->SetPlayRate(action.play_rate);
    if (action.has_time)
        handle->SetTime(action.time);
    if (action.state == kAnimationStates("play")) {
        if (running)
            handle->Stop();
        handle->Play();
    } else if (action.state == kAnimationStates("stop")) {
        handle->Stop();
    }
}

void GameObject::Update(float dt)
{
    GameObjectPtr keep(this);
    UpdateMouseEnter(dt);
    if (mSounds)
        mSounds->Update(dt);
    if (mLinked && mSettings.links.objects.empty()) {
        // The wait is counted down first and ends in a later update: a delay of 0.5 with steps of
        // 0.2 is below zero after three updates, and the fourth goes to state 0.
        if (mSettings.links.delay > 0.0f)
            mSettings.links.delay -= dt;
        else {
            mLinked = false;
            SetStateByIndex(0);
        }
    }
    mPendingAnimas.Update(dt, [this](AnimaAction& action) {
        // Without this the action would be put back into the queue instead of being applied.
        action.delay = 0.0f;
        ApplyAnimaAction(action);
    });
    mPendingStates.Update(dt, [this](const GameEvent_ChangeState& record) { ChangeState(record); });
    mPendingDones.Update(dt, [this](const GameEvent_setDone&) { Finish(); });
    // Glow and fade come last, so they already follow the states and flags set by the events
    // above.
    UpdateGlow(dt);
    SetVisualAlpha(dt);
}

Ovek::AnimaContainerPtr GameObject::LoadAnimaFile(const GameAnimaDesc& desc) const
{
    Ovek::AnimaContainerPtr holder;
    if (mLevel == nullptr)
        return holder;
    tesk::vfs::Path file;
    // The file is the description's path plus ".xml" under the level's folder. As with the other
    // failures here, an empty result makes CreateAnimas report the animation and skip it.
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(mLevel->GetLevelFolder()), desc.path + ".xml", file))
        return holder;
    // The level's content names it: one that is not there, or holds no container, is told
    // (one that does not parse has been told by its reader).
    std::shared_ptr<std::istream> stream =
        OpenContentTelling(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries, "object's animation file");
    if (!stream || !*stream)
        return holder;
    VFS::LoaderXml ar(*stream, file);
    // Adds a message only when the file was read without error, gave no container and nothing was
    // told about it yet.
    if (!ar.HasError() && !LoadAnimaContainerRef(ar, holder, "Anima.Container") && !holder && !ar.Told())
        ReportContentErrorIn(file.Text(), "the object's animation file has no Anima.Container element");
    return holder;
}

int32_t GameObject::CurrentDifficulty()
{
    const ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr)
        return 0;
    // A negative stored value counts as 0.
    return std::max(profiles->GetCurrentProfile().gameState.Difficulty, 0);
}

float GameObject::PanoramaCoefficient()
{
    return gSettings.PanaramaCoefficient;
}

float GameObject::CircleSpeed()
{
    return gSettings.CircleSpeed;
}

float GameObject::DefaultFadeIn()
{
    // The constructor copies this into mVisibility, so a later change of the setting does not by
    // itself reach objects that already exist.
    return gSettings.FadeInPeriod;
}

float GameObject::DefaultFadeOut()
{
    return gSettings.FadeOutPeriod;
}
