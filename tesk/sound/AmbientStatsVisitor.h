// Ovek::AmbientStatsVisitor: lines of text on ambient tracks for the debug overlay.
#pragma once

#include <sstream>

#include "tesk/sound/AmbientTrack.h"

namespace Ovek {

// Appends text to a stream that the caller owns and must keep alive as long as the visitor. It
// holds a running line count that no method resets, so numbering from 1 again takes a fresh
// visitor.
class AmbientStatsVisitor : public AmbientTrack::Visitor {
public:
    AmbientStatsVisitor(std::ostringstream& out, bool fullPaths) : mOut(out), mFullPaths(fullPaths) {}

    void VisitTrack(AmbientTrack& track) override;
    void VisitPlaying(AmbientTrack& track, const AmbientTrack::Entry& entry,
                      const AmbientTrack::PlayingItem& item) override;
    void VisitScheduled(AmbientTrack& track, const AmbientTrack::Entry& entry, float remainingSeconds) override;

private:
    void EntryLine(AmbientTrack& track, const AmbientTrack::Entry& entry);

    std::ostringstream& mOut;
    bool mFullPaths;
    int mLine = 0;
};

} // namespace Ovek
