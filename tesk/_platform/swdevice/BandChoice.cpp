// The software device's choice between drawing in bands and drawing on the calling thread alone.
#include "tesk/_platform/swdevice/BandChoice.h"

#include <algorithm>

namespace tesk::gfx {

bool BandChoice::Banded() const
{
    if (mBanded == 0)
        return true;
    if (mAlone == 0)
        return false;
    return mSinceProbe >= Wait() ? !mCurrent : mCurrent;
}

void BandChoice::Record(bool banded, double cost)
{
    // Costs are positive; a zero (a clock too coarse to see the piece) counts as the smallest.
    cost = std::max(cost, 1e-15);
    double& average = banded ? mBanded : mAlone;
    if (mBanded == 0 || mAlone == 0 || banded != mCurrent) {
        // The first pieces of each way, or a probe: the way as the machine is now, measured
        // afresh over a few pieces.
        mProbeSum += cost;
        if (++mProbePieces < kProbePieces)
            return;
        average = mProbeSum / double(mProbePieces);
        mProbeSum = 0;
        mProbePieces = 0;
        if (mAlone == 0)
            return;
        const bool bandsWin = BandsWin(mBanded, mAlone);
        const bool first = mSinceProbe < Wait();
        if (bandsWin && !mCurrent) {
            // Bands won a probe (or the first round): the caller alone is tried again soon.
            mWaitAlone = kFirstProbe;
        } else if (!bandsWin && mCurrent && !first) {
            // Bands lost to a probe of the caller alone after they had been chosen.
            mWaitBands = std::min(2 * mWaitBands, kLastProbe);
        } else if (!first) {
            // The probe lost: the way taken stays, and its rival waits longer.
            uint32_t& wait = banded ? mWaitBands : mWaitAlone;
            wait = std::min(2 * wait, kLastProbe);
        }
        mCurrent = bandsWin;
        mSinceProbe = 0;
        return;
    }
    average = 0.75 * average + 0.25 * cost;
    ++mSinceProbe;
    // Bands grew slower than the caller alone was when last tried (the machine got busier):
    // the caller alone is tried at once. The other way round bands wait their turn: a
    // caller slowed down by other work on the machine would find bands slower still.
    if (mCurrent && !BandsWin(mBanded, mAlone))
        mSinceProbe = Wait();
}

} // namespace tesk::gfx
