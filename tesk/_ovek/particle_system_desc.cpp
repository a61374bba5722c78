// Ovek::particle_system_desc: the keys of "Params" read or written in file order, and the pictures bound.
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/_ovek/emitter_shape.h"

#include "tesk/_fendle/ImageLib.h"
#include "tesk/_ovek/ParticleAngles.h"
#include "tesk/_ovek/ParticleEnumInfo.h"
#include "tesk/_fendle/VfsResIO.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek {

namespace {

// A colour attribute: four integers red, green, blue, alpha; a reader takes the default
// unless all four are there.
void SerializeColorAttr(VFS::IOArchive& ar, const char* name, Color& value, const Color& defaultValue)
{
    // A value equal to the default is left out, so a reader has to be given the same default to
    // get it back.
    if (ar.isSaving()) {
        if (value == defaultValue || !ar.enterAttrib(name))
            return;
        // SerializeIntQuad reads and writes through the same references, so the writer hands it a
        // copy and the member stays untouched.
        Color copy = value;
        VFS::SerializeIntQuad(ar.values(), copy.r, copy.g, copy.b, copy.a);
        return;
    }
    // Read into a local first: when only some of the four numbers can be read, the partly filled
    // colour is dropped and the default is taken whole.
    Color read = defaultValue;
    const bool ok = VFS::EnterAttribOf(ar, name, tesk::kNumber) &&
                    VFS::SerializeIntQuad(ar.values(), read.r, read.g, read.b, read.a);
    value = ok ? read : defaultValue;
}

// A float key with its mutation, both absent 0.
void SerializeMutated(VFS::IOArchive& ar, const char* name, const char* mutationName, float& value,
                      float& mutation, float defaultValue = 0.0f)
{
    // The default applies to the value alone; the mutation falls back to 0. The value's key comes
    // directly before its mutation's, so this only fits pairs that stand side by side in the file.
    VFS::SerializeAttr(ar, name, value, defaultValue);
    VFS::SerializeAttr(ar, mutationName, mutation, 0.0f);
}

// The middle point a file gives falls back to half life when it and its mutation leave
// no room above 0.
constexpr float kFallbackMiddlePoint = 0.5f;

} // namespace

particle_system_desc::particle_system_desc() = default;
particle_system_desc::~particle_system_desc() = default;

// The order of the calls is the order in which a writer emits the keys. Only the names of the
// pictures are handled here; ResolveMask turns them into images afterwards. The force fields are
// not part of these keys.
void particle_system_desc::serialize(VFS::IOArchive& ar)
{
    SerializeEmitter(ar);
    SerializeEmission(ar);
    SerializeColours(ar);
    SerializeMotion(ar);
    SerializeModes(ar);
    SerializeAngles(ar);
}

void particle_system_desc::SerializeEmitter(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "StartTimeShift", mStartTimeShift, 0.0f);
    VFS::SerializeAttr(ar, "ReverseDrawOrder", mReverseDrawOrder, false);
    // The type has no file default: a reader keeps it when absent, a writer always writes it.
    if (ar.isLoading()) {
        VFS::ReadWordAttr(ar, "EmitterType", kEmitterTypes, mEmitterType);
    } else if (ar.enterAttrib("EmitterType")) {
        // A copy again, because SerializeValue takes part in reading as well as writing.
        nstd::string type = mEmitterType;
        VFS::SerializeValue(ar.values(), type);
    }
    VFS::SerializeAttr(ar, "EmitterInnerSize", mEmitterInnerSize, 0.0f);
    VFS::SerializeAttr(ar, "EmitterOuterSize", mEmitterOuterSize, 0.0f);
    VFS::SerializeAttr(ar, "EmitterMinOverMax", mEmitterMinOverMax, 0.0f);
    if (ar.isLoading())
        mParamsLine = ar.Line();
    // The picture and the mask are looked up by the file's reader (BuildDefinitionFromFile).
    if (ar.isLoading()) {
        // Emptied first so that a name from an earlier read cannot outlast a file without the key.
        // ResolveMask looks nothing up for an empty name.
        mImageId = nstd::string();
        VFS::ReadNameAttr(ar, "ImageId", tesk::names::kImage, mImageId);
    } else {
        VFS::SerializeAttr(ar, "ImageId", mImageId, nstd::string());
    }
    VFS::SerializeAttr(ar, "GetEmitterColor", mGetEmitterColor, false);
    VFS::SerializeAttr(ar, "EmitTime", mEmitTime, 1.0f);
    if (ar.isLoading()) {
        // Emptied for the same reason as the image name; an empty mask name keeps ResolveMask from
        // loading a mask.
        mEmitterMask = nstd::string();
        VFS::ReadNameAttr(ar, "EmitterMask", tesk::names::kImageFile, mEmitterMask);
    } else {
        VFS::SerializeAttr(ar, "EmitterMask", mEmitterMask, nstd::string());
    }
}

void particle_system_desc::SerializeEmission(VFS::IOArchive& ar)
{
    // The file defaults differ from the member initialisers here: Rate is 75 against 100, and both
    // particle counts are 0 against -1. A description that was never read therefore writes these
    // three keys, and one read from a file without them does not hold the initial values.
    VFS::SerializeAttr(ar, "Rate", mRate, 75.0f);
    SerializeMutated(ar, "ParticleLifeTime", "ParticleLifeTimeMutation", mParticleLifeTime,
                     mParticleLifeTimeMutation, 1.0f);
    VFS::SerializeAttr(ar, "VelocityDependentRate", mVelocityDependentRate, 0.0f);
    VFS::SerializeAttr(ar, "SquareDependentRate", mSquareDependentRate, 0.0f);
    VFS::SerializeAttr(ar, "MinParticles", mMinParticles, 0);
    VFS::SerializeAttr(ar, "MaxParticles", mMaxParticles, 0);
    SerializeMutated(ar, "Size", "SizeMutation", mSize, mSizeMutation, 1.0f);
    SerializeMutated(ar, "GrowScale", "GrowScaleMutation", mGrowScale, mGrowScaleMutation, 1.0f);
}

// The order matters when reading, because later defaults are built from earlier keys: the end
// colour from the start colour, and the middle colour from both and the middle point.
void particle_system_desc::SerializeColours(VFS::IOArchive& ar)
{
    SerializeColorAttr(ar, "StartColor", mStartColor, kOpaqueWhite);
    // A file with only a start colour keeps that colour to the end, and a writer leaves the end
    // colour out when the two are equal.
    SerializeColorAttr(ar, "EndColor", mEndColor, mStartColor);
    SerializeColorAttr(ar, "ColorMutation", mColorMutation, Color(0, 0, 0, 0));
    VFS::SerializeAttr(ar, "MiddlePointMutation", mMiddlePointMutation, 0.0f);
    VFS::SerializeAttr(ar, "MiddlePoint", mMiddlePoint, kFallbackMiddlePoint);
    // The default is blended with the middle point as the file gave it, before the fallback below
    // can change that point.
    SerializeColorAttr(ar, "MiddleColor", mMiddleColor, Lerp(mStartColor, mEndColor, mMiddlePoint));
    // A point of -0.2 with mutation 0.2 reaches only 0 and becomes 0.5, while 0 with mutation 0.1
    // is kept, as it still reaches 0.1. Done only when loading, so that saving does not alter the
    // description.
    if (ar.isLoading() && mMiddlePoint + mMiddlePointMutation <= 0.0f)
        mMiddlePoint = kFallbackMiddlePoint;
}

void particle_system_desc::SerializeMotion(VFS::IOArchive& ar)
{
    SerializeMutated(ar, "Speed", "SpeedMutation", mSpeed, mSpeedMutation, 1.0f);
    // Here the X and Y keys come before their two mutations, so SerializeMutated would change the
    // order in which they are written.
    VFS::SerializeAttr(ar, "DivergenceAmplX", mDivergenceAmplX, 0.0f);
    VFS::SerializeAttr(ar, "DivergenceAmplY", mDivergenceAmplY, 0.0f);
    VFS::SerializeAttr(ar, "DivergenceAmplXMutation", mDivergenceAmplXMutation, 0.0f);
    VFS::SerializeAttr(ar, "DivergenceAmplYMutation", mDivergenceAmplYMutation, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePeriodX", mDivergencePeriodX, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePeriodY", mDivergencePeriodY, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePeriodXMutation", mDivergencePeriodXMutation, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePeriodYMutation", mDivergencePeriodYMutation, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePhaseX", mDivergencePhaseX, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePhaseY", mDivergencePhaseY, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePhaseXMutation", mDivergencePhaseXMutation, 0.0f);
    VFS::SerializeAttr(ar, "DivergencePhaseYMutation", mDivergencePhaseYMutation, 0.0f);
    VFS::SerializeAttr(ar, "ChaosAmplX", mChaosAmplX, 0.0f);
    VFS::SerializeAttr(ar, "ChaosAmplY", mChaosAmplY, 0.0f);
    VFS::SerializeAttr(ar, "ChaosAmplXMutation", mChaosAmplXMutation, 0.0f);
    VFS::SerializeAttr(ar, "ChaosAmplYMutation", mChaosAmplYMutation, 0.0f);
    // One period with one mutation serves both chaos axes, unlike the divergence, which has a
    // period for each.
    SerializeMutated(ar, "ChaosPeriod", "ChaosPeriodMutation", mChaosPeriod, mChaosPeriodMutation);
    SerializeMutated(ar, "Fps", "FpsMutation", mFps, mFpsMutation);
    SerializeMutated(ar, "NormalAcc", "NormalAccMutation", mNormalAcc, mNormalAccMutation);
    SerializeMutated(ar, "TangAcc", "TangAccMutation", mTangAcc, mTangAccMutation);
    VFS::SerializeAttr(ar, "SpeedOriented", mSpeedOriented, false);
    VFS::SerializeAttr(ar, "DieOnOffscreen", mDieOnOffscreen, true);
}

void particle_system_desc::SerializeModes(VFS::IOArchive& ar)
{
    SerializeEnumAttr(ar, "BlendMode", mBlendMode, 0, BlendModeInfo(), kParticleBlendModes);
    SerializeEnumAttr(ar, "MotionInheritance", mMotionInheritance, 0, MotionInheritanceInfo(), kMotionInheritances);
    // The default is kAnimLife, -1, and not 0: a missing key means the life mode, and kAnimNone
    // has to be given explicitly.
    SerializeEnumAttr(ar, "AnimationMode", mAnimationMode, kAnimLife, AnimationModeInfo(), kParticleAnimationModes);
    VFS::SerializeAttr(ar, "Gravity", mGravity, 0.0f);
    VFS::SerializeAttr(ar, "AirResistance", mAirResistance, 0.0f);
}

// Phase and Rotation alone pass true as the last argument; they are the two angles held negated.
void particle_system_desc::SerializeAngles(VFS::IOArchive& ar)
{
    SerializeAngleAttr(ar, "Direction", mDirection, &kSignedHalfTurn);
    SerializeAngleAttr(ar, "DirectionSpreadAngle", mDirectionSpreadAngle, &kFullTurn);
    SerializeAngleAttr(ar, "PhaseSpreadAngle", mPhaseSpreadAngle, &kFullTurn);
    SerializeAngleAttr(ar, "Phase", mPhase, &kSignedHalfTurn, true);
    SerializeAngleAttr(ar, "Rotation", mRotation, &kFullTurn, true);
    // Not negated along with Rotation: a mutation spreads to both sides alike, and value_range
    // raises anything below 0.001 to 0.001, so a negative one would lose its spread. No range is
    // passed for it either.
    SerializeAngleAttr(ar, "RotationMutation", mRotationMutation, nullptr);
    SerializeAngleAttr(ar, "GravityDirection", mGravityDirection, &kSignedHalfTurn);
}

// Needs the names and the emitter type that serialize reads, and has to run before
// BuildParticleDefinition copies the two pointers.
void particle_system_desc::ResolveMask(const VFS::ResScope& scope)
{
    // The owner is set for this one lookup and taken away again below, so mResources does not hold
    // on to the scope's map after the call.
    mResources.SetOwner(scope.map);
    if (!mImageId.empty())
        mPicture = VFS::AnyToImage(mResources.get(mImageId));
    mResources.SetOwner(nullptr);
    // The flag is added to those the picture already has. A name that finds no picture leaves a
    // null pointer, which is skipped.
    if (mPicture)
        mPicture->SetFlags(mPicture->GetFlags() | Fendle::Image::kMinSubdivide);
    // A mask name given with another emitter type is kept in the description but not loaded.
    if (!mEmitterMask.empty() && mEmitterType == kEmitterTypes("mask")) {
        // The path is tried as given first, and only if that fails is it joined to the scope's
        // folder.
        if (!LoadMask(mEmitterMask)) {
            tesk::vfs::Path joined;
            // If the join or the second load fails, mMask still points to the image of a failed
            // attempt. It is reset so that a null mask means none was loaded.
            if (!tesk::vfs::ContainedJoin(scope.folder, mEmitterMask, joined) || !LoadMask(joined.Text()))
                mMask = nullptr;
        }
    }
}

// Replaces mMask before loading, so the pointer is set even when this returns false; the caller
// has to clear it then.
bool particle_system_desc::LoadMask(const nstd::string& path)
{
    mMask = new Fendle::MemoryImage();
    return ImageLib::LoadImage(mMask.get(), path, true, nstd::string());
}

} // namespace Ovek
