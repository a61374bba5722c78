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
    return mSinceProbe >= mProbeEvery ? !mCurrent : mCurrent;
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
        if (mSinceProbe < mProbeEvery) {
            mCurrent = bandsWin; // both ways measured for the first time
        } else if (bandsWin == banded) {
            mCurrent = banded;
            mProbeEvery = kFirstProbe;
        } else {
            mProbeEvery = std::min(2 * mProbeEvery, kLastProbe);
        }
        mSinceProbe = 0;
        return;
    }
    average = 0.75 * average + 0.25 * cost;
    ++mSinceProbe;
    // The way taken grew slower than the other was when last tried (the machine got busier or
    // quieter): the other is tried at once.
    if (BandsWin(mBanded, mAlone) != mCurrent)
        mSinceProbe = mProbeEvery;
}

} // namespace tesk::gfx
