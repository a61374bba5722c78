// The choice between drawing in bands and drawing alone: which way it settles on as the two ways' costs move.
#include "tesk/_platform/swdevice/BandChoice.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tesk::gfx;

namespace {

// Runs `pieces` pieces through the choice, each costing what cost(banded, piece) says, and
// counts those drawn in bands; the pieces are numbered from `from`.
int BandedPieces(BandChoice& choice, int pieces, const std::function<double(bool, int)>& cost, int from = 0)
{
    int banded = 0;
    for (int piece = from; piece < from + pieces; ++piece) {
        const bool way = choice.Banded();
        banded += way;
        choice.Record(way, cost(way, piece));
    }
    return banded;
}

} // namespace

TEST(BandChoice, SettlesOnTheFasterWayAndProbesTheOtherLessAndLess)
{
    // Costs of bands and of the caller alone (steady, or alternating between two values from
    // piece to piece as a busy machine gives them), and how many of 4000 pieces may go to
    // bands: the slower way costs little once settled, since its probes thin out.
    struct Case { const char* name; double banded, bandedOdd, alone; int fewest, most; } const cases[] = {
        {"bands twice as fast", 0.5, 0.5, 1.0, 3970, 4000},
        {"bands three times as slow", 3.0, 3.0, 1.0, 1, 30},
        {"bands a little faster, within the margin", 0.95, 0.95, 1.0, 1, 30},
        {"bands fast or very slow in turn", 0.3, 4.0, 1.0, 1, 30},
        {"bands equal", 1.0, 1.0, 1.0, 1, 30},
    };
    for (const Case& c : cases) {
        BandChoice choice;
        const int banded = BandedPieces(choice, 4000, [&](bool way, int piece) {
            return way ? (piece % 2 ? c.bandedOdd : c.banded) : c.alone;
        });
        EXPECT_GE(banded, c.fewest) << c.name;
        EXPECT_LE(banded, c.most) << c.name;
    }
}

TEST(BandChoice, FollowsTheMachineWhenItsLoadChanges)
{
    // Bands lose while the machine is busy and win once it is quiet again, and the other way
    // round: the choice follows within a few probes' wait, at most its longest.
    for (const bool quietFirst : {false, true}) {
        BandChoice choice;
        auto cost = [&](bool way, int piece) {
            const bool quiet = (piece < 3000) == quietFirst;
            return way ? (quiet ? 0.5 : 2.0) : 1.0;
        };
        BandedPieces(choice, 3000, cost);
        EXPECT_EQ(choice.Current(), quietFirst);
        const int banded = BandedPieces(choice, int(BandChoice::kLastProbe) + 100, cost, 3000);
        EXPECT_EQ(choice.Current(), !quietFirst);
        if (quietFirst)
            EXPECT_LE(banded, 30);
        else
            EXPECT_GT(banded, 1);
    }
}

TEST(BandChoice, ASlowerCurrentWayTriesTheOtherAtOnce)
{
    // Settled on bands, whose cost then creeps above the caller's: the very next pieces try the
    // caller alone instead of waiting for the next probe.
    BandChoice choice;
    BandedPieces(choice, 200, [](bool way, int) { return way ? 0.5 : 1.0; });
    ASSERT_TRUE(choice.Current());
    ASSERT_GT(choice.Wait(), BandChoice::kFirstProbe);
    int firstAlone = -1;
    for (int piece = 0; piece < 12; ++piece) {
        const bool way = choice.Banded();
        if (!way && firstAlone < 0)
            firstAlone = piece;
        choice.Record(way, way ? 1.6 : 1.0);
    }
    EXPECT_GE(firstAlone, 0);
    EXPECT_LE(firstAlone, 4);
    EXPECT_FALSE(choice.Current());
}
