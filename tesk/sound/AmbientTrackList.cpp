// Ovek::AmbientTrackList: the process-wide list of loaded ambient tracks and their master level.
#include "tesk/sound/AmbientTrackList.h"

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/sound/Sound.h"

namespace Ovek {
namespace {

struct TrackList {
    DLinkedList<TheAmbientTrack> tracks;
    float level = 1.0f;
};

TrackList& List()
{
    static TrackList list;
    return list;
}

} // namespace

boost::intrusive_ptr<TheAmbientTrack> AmbientTrackList::Load(const tesk::vfs::Path& path, bool fetchSounds)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream)
        return nullptr;
    const nstd::string text(path.c_str());
    boost::intrusive_ptr<TheAmbientTrack> track(new TheAmbientTrack(tesk::FileNameOf(text, false)));
    VFS::LoaderXml archive(*stream, path);
    // One that does not parse has been told by its reader.
    if (!track->Load(archive, tesk::vfs::Path(tesk::FolderOf(text))) && !archive.Told())
        tesk::ReportContentError(tesk::ContentErrorIn(text.view(), "the ambient track holds no AmbientTrack element").c_str());
    // A sound the track names and lacks is told here (its entry never plays); a file told as
    // damaged may have lost what it named, and is not told again.
    if (!archive.Told()) {
        for (const AmbientTrack::Entry& entry : track->Entries()) {
            tesk::vfs::Path joined;
            if (entry.path.empty())
                continue;
            if (tesk::vfs::ContainedJoin(track->Folder(), entry.path, joined))
                tesk::sound::Sound::CheckNamed(text.c_str(), entry.line, entry.path.c_str(), nstd::string(joined.c_str()));
            else
                tesk::ReportNamesNothing(text.c_str(), entry.line, "sound", entry.path.c_str(),
                                         "(the path leaves the folder of the track's sounds)");
        }
    }
    if (fetchSounds)
        track->FetchSounds();
    intrusive_ptr_add_ref(track.get());  // the list's reference
    List().tracks.PushBack(track.get());
    return track;
}

void AmbientTrackList::Update(float elapsedSeconds)
{
    for (TheAmbientTrack& track : List().tracks)
        track.Update(elapsedSeconds, List().level);
}

void AmbientTrackList::SetVolume(float level)
{
    if (level >= 0.0f && level <= 1.0f)
        List().level = level;
}

float AmbientTrackList::Volume()
{
    return List().level;
}

void AmbientTrackList::Visit(AmbientTrack::Visitor& visitor)
{
    for (TheAmbientTrack& track : List().tracks)
        if (!track.IsStopped())
            track.Accept(visitor);
}

void AmbientTrackList::Destroy()
{
    while (TheAmbientTrack* track = List().tracks.Front()) {
        DLinkedList<TheAmbientTrack>::Remove(track);
        track->Reset();
        track->ClearEntries();
        intrusive_ptr_release(track);
    }
    List().level = 1.0f;
}

} // namespace Ovek
