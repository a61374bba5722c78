// Ovek::particle_system: one running particle effect: emission, motion, colour, cels and drawing.
#pragma once

#include "tesk/_ovek/particle.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/core/TPoint.h"

#include <boost/noncopyable.hpp>

namespace tesk {
class Render;
}

namespace Ovek {

class SGxContext;

class particle_system : boost::noncopyable {
public:
    // A positive start time shift delays the start (at most kMaxStartDelay seconds); a
    // negative one runs the system ahead at once in steps of kRunAheadStep seconds (at
    // most kMaxRunAhead seconds' worth).
    static constexpr float kMaxStartDelay = 1000.0f;
    static constexpr float kMaxRunAhead = 1000.0f;
    static constexpr float kRunAheadStep = 0.1f;
    // Live particles of one system at most, whatever the file asks: enough for any
    // effect, small enough that a broken file cannot exhaust memory.
    static constexpr int kMaxLiveParticles = 65536;
    // Particle moves a run-ahead may take in all (live particles summed over its steps).
    static constexpr int64_t kMaxRunAheadWork = 1 << 21;

    particle_system(const particle_system_definition& definition, TVector2<float> position, float depth,
                    TVector2<float> motion);
    virtual ~particle_system();

    // False once the effect has ended.
    bool update(float seconds, const SGxContext& context);
    bool is_active() const { return !is_finished(); }
    bool is_finished() const;
    void draw(tesk::Render& renderer, const SGxContext& context);
    // Emits count particles spread over the last seconds.
    virtual void emit(int count, float seconds);

    // The cel of the particle's picture, in pixels.
    Fendle::TPoint<int> frame_offset(const particle& p) const;

    TVector2<float> position() const { return mPosition; }
    void set_position(TVector2<float> position) { mPosition = position; }
    TVector2<float> motion() const { return mMotion; }
    void set_motion(TVector2<float> motion) { mMotion = motion; }
    float depth() const { return mDepth; }
    float time() const { return mTime; }
    int live_count() const { return mLive; }
    // Ends the effect at once.
    void stop() { mStopped = true; }
    bool emission_stopped() const { return mStopEmission; }
    // Stops the emission; the live particles finish their lives.
    void stop_emission() { mStopEmission = true; }
    // Emits again, from the start of the emit window.
    void resume_emission();
    const particle_system_definition& definition() const { return mDefinition; }
    particle_system_definition& definition() { return mDefinition; }
    // The live particles in emission order: head()->next is the oldest.
    const particle_links* head() const { return &mHead; }

private:
    void SampleForces();
    float LimitToEmitWindow(float dt);
    void Step(float dt, const SGxContext& context);
    void EmitFor(float dt);
    void InitParticle(particle& p) const;
    void PlaceParticle(particle& p, TVector2<float> at, float age) const;
    void UpdateParticles(float dt);
    void MoveParticle(particle& p, float dt) const;
    void Unlink(particle* p);

    particle_system_definition mDefinition;
    TVector2<float> mPosition;
    TVector2<float> mDisplacement;
    TVector2<float> mMotion;
    float mDepth;
    float mTime = 0.0f;
    float mRemainder = 0.0f;
    int mLive = 0;
    particle_links mHead;
    bool mStopEmission = false;
    bool mEndless;
    bool mStopped = false;
    int mCelWidth;
    int mCelHeight;
    int mFrameCount;
};

} // namespace Ovek
