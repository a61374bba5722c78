// Pauseable: a pause count, so that pauses from several sources nest.
#pragma once

class Pauseable {
public:
    virtual ~Pauseable() = default;

    // Pausing adds one, resuming takes one away, never below 0.
    virtual void SetPaused(bool paused)
    {
        if (paused)
            ++mPauseCount;
        else if (mPauseCount > 0)
            --mPauseCount;
    }
    virtual bool IsPaused() const { return mPauseCount > 0; }

private:
    int mPauseCount = 0;
};
