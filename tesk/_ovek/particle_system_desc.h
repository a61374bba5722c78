// Ovek::particle_system_desc: a "ParticleSystem" file key by key, before it becomes a runtime definition.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/VfsResSection.h"
#include "tesk/_ovek/force_field_desc.h"
#include "tesk/core/Color.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// Angles are held in radians ("Phase" and "Rotation" negated). A new description holds
// the values a description has when no file was read; reading a file replaces every key
// by the file's value or the file's default.
class particle_system_desc {
public:
    // The values of "AnimationMode".
    enum AnimationMode : int { kAnimLife = -1, kAnimNone = 0, kAnimOnce = 1, kAnimLoop = 2, kAnimPingPong = 3 };

    particle_system_desc();
    ~particle_system_desc();
    particle_system_desc(const particle_system_desc&) = delete;
    particle_system_desc& operator=(const particle_system_desc&) = delete;

    // The keys of "Params"; a writer writes only the keys that differ from the file defaults.
    void serialize(VFS::IOArchive& ar);
    // Binds the picture ("ImageId") and, for the "mask" emitter, the mask picture.
    void ResolveMask(const VFS::ResScope& scope);

    boost::intrusive_ptr<Fendle::Image> mPicture;
    boost::intrusive_ptr<Fendle::MemoryImage> mMask;
    VFS::ResSection mResources;

    nstd::string mEmitterType{"rectangle"};
    nstd::string mEmitterMask;
    nstd::string mImageId;
    // The line of the "Params" element that names them, for a name that names nothing.
    int mParamsLine = 0;

    float mStartTimeShift = 0.0f;
    bool mReverseDrawOrder = false;
    float mEmitterInnerSize = 0.0f;
    float mEmitterOuterSize = 0.0f;
    float mEmitterMinOverMax = 0.0f;
    bool mGetEmitterColor = false;
    float mEmitTime = 1.0f;
    float mRate = 100.0f;
    float mParticleLifeTime = 1.0f;
    float mParticleLifeTimeMutation = 0.0f;
    float mVelocityDependentRate = 0.0f;
    float mSquareDependentRate = 0.0f;
    int mMinParticles = -1;
    int mMaxParticles = -1;
    float mSize = 1.0f;
    float mSizeMutation = 0.0f;
    float mGrowScale = 1.0f;
    float mGrowScaleMutation = 0.0f;
    Color mStartColor = kOpaqueWhite;
    Color mEndColor{0, 0, 0, 0};
    Color mColorMutation{0, 0, 0, 0};
    float mMiddlePointMutation = 0.0f;
    float mMiddlePoint = 0.0f;
    Color mMiddleColor = kOpaqueWhite;
    float mSpeed = 1.0f;
    float mSpeedMutation = 0.0f;
    float mDivergenceAmplX = 0.0f, mDivergenceAmplY = 0.0f;
    float mDivergenceAmplXMutation = 0.0f, mDivergenceAmplYMutation = 0.0f;
    float mDivergencePeriodX = 0.0f, mDivergencePeriodY = 0.0f;
    float mDivergencePeriodXMutation = 0.0f, mDivergencePeriodYMutation = 0.0f;
    float mDivergencePhaseX = 0.0f, mDivergencePhaseY = 0.0f;
    float mDivergencePhaseXMutation = 0.0f, mDivergencePhaseYMutation = 0.0f;
    float mChaosAmplX = 0.0f, mChaosAmplY = 0.0f;
    float mChaosAmplXMutation = 0.0f, mChaosAmplYMutation = 0.0f;
    float mChaosPeriod = 0.0f;
    float mChaosPeriodMutation = 0.0f;
    float mFps = 0.0f;
    float mFpsMutation = 0.0f;
    float mNormalAcc = 0.0f;
    float mNormalAccMutation = 0.0f;
    float mTangAcc = 0.0f;
    float mTangAccMutation = 0.0f;
    bool mSpeedOriented = false;
    bool mDieOnOffscreen = true;
    // 0 normal alpha, 1 additive.
    int mBlendMode = 0;
    // 0 free, 1 linked: particles move with the emitter.
    int mMotionInheritance = 0;
    int mAnimationMode = kAnimLife;
    float mGravity = 0.0f;
    float mAirResistance = 0.0f;
    float mDirection = 0.0f;
    float mDirectionSpreadAngle = 0.0f;
    float mPhaseSpreadAngle = 0.0f;
    float mPhase = 0.0f;
    float mRotation = 0.0f;
    float mRotationMutation = 0.0f;
    float mGravityDirection = 0.0f;

    tesk::vector<force_field_desc> mForceFields;

private:
    void SerializeEmitter(VFS::IOArchive& ar);
    void SerializeEmission(VFS::IOArchive& ar);
    void SerializeColours(VFS::IOArchive& ar);
    void SerializeMotion(VFS::IOArchive& ar);
    void SerializeModes(VFS::IOArchive& ar);
    void SerializeAngles(VFS::IOArchive& ar);
    bool LoadMask(const nstd::string& path);
};

} // namespace Ovek
