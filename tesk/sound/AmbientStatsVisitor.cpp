// Ovek::AmbientStatsVisitor: lines of text on ambient tracks for the debug overlay.
#include "tesk/sound/AmbientStatsVisitor.h"

#include <iomanip>

#include "tesk/core/ContainedJoin.h"

namespace Ovek {

// Writes a track as a header followed by one numbered line per sound, either playing or waiting
// with the seconds left. Both kinds go through EntryLine, so the numbers run on across sounds and
// tracks.
void AmbientStatsVisitor::VisitTrack(AmbientTrack& track)
{
    mOut << "\nAmbient Track : " << track.Name() << "\n\n" << std::setprecision(4) << " Vol=" << track.Level()
         << " MasterVol=" << track.TargetLevel() << "\n\n";
}

void AmbientStatsVisitor::EntryLine(AmbientTrack& track, const AmbientTrack::Entry& entry)
{
    mOut << std::setw(2) << ++mLine << ".   ";
    if (!entry.sound)
        mOut << "^FF0000^";
    tesk::vfs::Path joined;
    // The path is written as the entry has it when full paths are off or the join fails.
    if (mFullPaths && tesk::vfs::ContainedJoin(track.Folder(), entry.path, joined))
        mOut << joined.c_str();
    else
        mOut << entry.path;
    if (!entry.sound)
        mOut << "^oldclr^";
}

void AmbientStatsVisitor::VisitPlaying(AmbientTrack& track, const AmbientTrack::Entry& entry,
                                       const AmbientTrack::PlayingItem& item)
{
    EntryLine(track, entry);
    mOut << "    - playing\n";
}

void AmbientStatsVisitor::VisitScheduled(AmbientTrack& track, const AmbientTrack::Entry& entry,
                                         float remainingSeconds)
{
    EntryLine(track, entry);
    // setprecision lasts on the stream, so the next track header sets it back to 4.
    mOut << std::setprecision(3) << "    - pause ( " << remainingSeconds << ")\n";
}

} // namespace Ovek
