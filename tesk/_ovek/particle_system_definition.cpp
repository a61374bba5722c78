// Ovek::particle_system_definition: copying, and building one from a particle description.
#include "tesk/_ovek/particle_system_definition.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/particle_system_desc.h"

#include <algorithm>

namespace Ovek {

namespace {

// Emission points up (0, -1) before the direction turns it.
constexpr TVector2<float> kUp{0.0f, -1.0f};

// The shape is picked by mEmitterType, and the mask path and mask picture are handed over whatever
// that type is. mMask is only filled by particle_system_desc::ResolveMask, and only for the "mask"
// type, so that has to run before this.
void BuildEmitter(emitter_ref& emitter, const particle_system_desc& desc)
{
    emitter_shape_params params;
    // Despite their names, the inner size is passed as the shape's width and the outer size as its
    // height.
    params.width = desc.mEmitterInnerSize;
    params.height = desc.mEmitterOuterSize;
    params.ratio = desc.mEmitterMinOverMax;
    params.mask_path = desc.mEmitterMask;
    params.mask = desc.mMask;
    emitter.shape = create_emitter_shape(desc.mEmitterType, params);
    emitter.picture = desc.mPicture;
    emitter.emitTime = desc.mEmitTime;
    emitter.blendMode = desc.mBlendMode;
    emitter.tintByEmitter = desc.mGetEmitterColor;
    emitter.motionInheritance = desc.mMotionInheritance;
}

void BuildEmission(particle_system_definition& out, const particle_system_desc& desc)
{
    out.maxParticles = desc.mMaxParticles;
    out.minParticles = desc.mMinParticles;
    out.rate = desc.mRate;
    // A life of 1 with mutation 0.25 gives 0.75 to 1.25. A mutation of 0 is raised to 0.001 by
    // value_range, so the life still varies from 0.999 to 1.001.
    out.life = value_range(desc.mParticleLifeTime, desc.mParticleLifeTimeMutation);
    out.velocityDependentRate = desc.mVelocityDependentRate;
    out.squareDependentRate = desc.mSquareDependentRate;
}

void BuildLooks(particle_system_definition& out, const particle_system_desc& d)
{
    out.size = value_range(d.mSize, d.mSizeMutation);
    // The limit of 0 applies to the centre and not to the range: a grow scale of -2 with mutation
    // 0.5 becomes -0.5 to 0.5.
    out.grow = value_range(std::max(d.mGrowScale, 0.0f), d.mGrowScaleMutation);
    // All three colours take the same mutation; the description has no separate one for each.
    out.startColour = colour_range(d.mStartColor, d.mColorMutation);
    out.middleColour = colour_range(d.mMiddleColor, d.mColorMutation);
    out.endColour = colour_range(d.mEndColor, d.mColorMutation);
    // Clamped as an interval and then centred again: 0.9 with mutation 0.3 is cut to 0.6 to 1,
    // stored as 0.8 with mutation 0.2.
    out.middlePoint = value_range::from_unit_interval(d.mMiddlePoint, d.mMiddlePointMutation);
    out.animationMode = d.mAnimationMode;
    out.frameRate = value_range(d.mFps, d.mFpsMutation);
    out.speedOriented = d.mSpeedOriented;
    out.dieOnOffscreen = d.mDieOnOffscreen;
}

void BuildMotion(particle_system_definition& out, const particle_system_desc& d)
{
    out.direction = direction_spread(rotate_vector(kUp, d.mDirection), d.mDirectionSpreadAngle);
    out.speed = value_range(d.mSpeed, d.mSpeedMutation);
    out.normalAcc = value_range(d.mNormalAcc, d.mNormalAccMutation);
    out.tangAcc = value_range(d.mTangAcc, d.mTangAccMutation);
    // The phase spread is the full width of the range while value_range takes half of it, so a
    // spread of 1 radian gives the phase plus or minus 0.5.
    out.phase = value_range(d.mPhase, d.mPhaseSpreadAngle * 0.5f);
    out.rotationSpeed = value_range(d.mRotation, d.mRotationMutation);
    out.divergenceAmplX = value_range(d.mDivergenceAmplX, d.mDivergenceAmplXMutation);
    out.divergenceAmplY = value_range(d.mDivergenceAmplY, d.mDivergenceAmplYMutation);
    out.divergencePeriodX = value_range(d.mDivergencePeriodX, d.mDivergencePeriodXMutation);
    out.divergencePeriodY = value_range(d.mDivergencePeriodY, d.mDivergencePeriodYMutation);
    out.divergencePhaseX = value_range(d.mDivergencePhaseX, d.mDivergencePhaseXMutation);
    out.divergencePhaseY = value_range(d.mDivergencePhaseY, d.mDivergencePhaseYMutation);
    out.chaosAmplX = value_range(d.mChaosAmplX, d.mChaosAmplXMutation);
    out.chaosAmplY = value_range(d.mChaosAmplY, d.mChaosAmplYMutation);
    out.chaosPeriod = value_range(d.mChaosPeriod, d.mChaosPeriodMutation);
}

void BuildForces(particle_forces& forces, const particle_system_desc& d)
{
    // A positive gravity points down, (0, g), before its own direction turns it, the opposite of
    // kUp.
    forces.gravity = rotate_vector(TVector2<float>(0.0f, d.mGravity), d.mGravityDirection);
    forces.airResistance = d.mAirResistance;
    // The fields are appended below, so without clearing, a second build into the same definition
    // would keep the fields of the first.
    forces.sampled.clear();
    forces.fields.clear();
    for (const force_field_desc& field : d.mForceFields) {
        force_field built;
        built.region = field.region;
        built.direction = direction_spread(rotate_vector(kUp, field.forceDirection), field.forceDirectionMutation);
        built.strength = value_range(field.force, field.forceMutation);
        forces.fields.push_back(built);
    }
}

} // namespace

// Fills the caller's object in place, since a definition cannot be assigned. The description must
// have its keys read and its pictures bound first, because both pointers are copied as they are.
void BuildParticleDefinition(particle_system_definition& out, const particle_system_desc& desc)
{
    out.startTimeShift = desc.mStartTimeShift;
    out.reverseDrawOrder = desc.mReverseDrawOrder;
    BuildEmitter(out.emitter, desc);
    BuildEmission(out, desc);
    BuildLooks(out, desc);
    BuildMotion(out, desc);
    BuildForces(out.forces, desc);
}

} // namespace Ovek
