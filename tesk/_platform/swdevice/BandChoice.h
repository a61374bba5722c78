// tesk::gfx::BandChoice: whether the next piece of work is drawn in bands or on the calling thread alone.
#pragma once

#include <cstdint>

namespace tesk::gfx {

// Chooses between two ways of drawing the same kind of work by the caller's wall time per unit
// of work as each way really ran: in bands (the caller's hand-off and wait included) or on the
// calling thread alone. Bands go first, then the caller alone, a few pieces each; afterwards
// the way that proved faster is kept and the other is tried again now and then (a probe of a
// few pieces, so that one lucky piece does not decide). On a machine whose cores are busy with
// other work the band threads come late and a probe of bands may cost several times the
// pieces drawn alone, so every time bands lose (a probe of them, or to a probe of the caller
// alone) the wait before the next probe of bands doubles; probes of the caller alone, which
// cost at most what one thread does, start over each time bands win. Bands must beat the
// caller alone by a margin to be chosen, so that noise between two ways about as fast never
// settles on bands that are slower.
class BandChoice {
public:
    // Whether the next piece goes to bands.
    bool Banded() const;
    // A piece was drawn in bands (or alone) at `cost` seconds of the caller's wall time per
    // unit of work.
    void Record(bool banded, double cost);

    // The way taken when not probing, and the pieces it is taken before the other is tried.
    bool Current() const { return mCurrent; }
    uint32_t Wait() const { return mCurrent ? mWaitAlone : mWaitBands; }

    // Bands are chosen when they take at most this share of the time alone.
    static constexpr double kMargin = 0.9;
    // Pieces drawn the chosen way between probes of the other: at first, and at most after
    // every probe that lost doubled the wait. A frame of 10000 sprites is some twenty pieces.
    static constexpr uint32_t kFirstProbe = 16, kLastProbe = 1024;
    // The pieces of a probe.
    static constexpr int kProbePieces = 3;

private:
    // Whether bands, at a cost of `banded`, win over `alone`.
    static bool BandsWin(double banded, double alone) { return banded < kMargin * alone; }

    // Moving averages of the cost of each way (0: not measured yet).
    double mBanded = 0, mAlone = 0;
    bool mCurrent = true;
    uint32_t mWaitBands = kFirstProbe, mWaitAlone = kFirstProbe, mSinceProbe = 0;
    // The pieces of the probe under way and their costs.
    int mProbePieces = 0;
    double mProbeSum = 0;
};

} // namespace tesk::gfx
