// One player's profile and its signed file form.
#include "Profile/UserProfile.h"

#include "Profile/ProfileIO.h"
#include "Profile/ProfileSignature.h"
#include "tesk/core/VfsBinDumperMd5.h"
#include "tesk/misc/AppProps.h"

namespace {

// Builds a player's profile with its defaults and moves it to or from an archive under a
// signature. SerializeBody is the one list of signed values: Serialize runs it on the file's
// archive, ComputeSignature on a dumper that feeds the digest, so stored and signed values stay in
// step.
bool DefaultCustomCursors()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props ? props->GetBool("CustomCursors", true) : true;
}

} // namespace

void ProfileOptions::CopySettingsFrom(const ProfileOptions& other)
{
    SoundVolume = other.SoundVolume;
    MusicVolume = other.MusicVolume;
    Mute = other.Mute;
    CustomCursors = other.CustomCursors;
    FullScreen = other.FullScreen;
    AspectCorrected = other.AspectCorrected;
}

UserProfile::UserProfile(const nstd::string& name)
{
    options.Name = name;
    options.CustomCursors = DefaultCustomCursors();
    gameState.ResetAll();
}

bool UserProfile::Serialize(VFS::IOArchive& ar)
{
    nstd::string signature;
    // The signature tag precedes the body, so saving has to compute it before anything is written.
    if (ar.isSaving())
        signature = ComputeSignature();
    if (!ProfileIO::SerializeTag(ar, "Signature", signature))
        return false;
    if (!SerializeBody(ar))
        return false;
    // Recomputed from the members just read, so a mismatch returns false with those members
    // already overwritten.
    return ar.isSaving() || signature == ComputeSignature();
}

bool UserProfile::SerializeBody(VFS::IOArchive& ar)
{
    using ProfileIO::SerializeTag;
    // Reading replaces the local value: a stored 52 ends here, before an option is touched.
    int version = kVersion;
    if (!SerializeTag(ar, "Version", version) || version != kVersion)
        return false;
    // The chain stops at the first failing tag, and its order is also the order of the digest.
    const bool optionsRead = SerializeTag(ar, "Name", options.Name) && SerializeTag(ar, "MusicVolume", options.MusicVolume)
                             && SerializeTag(ar, "SoundVolume", options.SoundVolume)
                             && SerializeTag(ar, "CustomCursors", options.CustomCursors)
                             && SerializeTag(ar, "FullScreen", options.FullScreen)
                             && SerializeTag(ar, "AspectCorrected", options.AspectCorrected)
                             && SerializeTag(ar, "Mute", options.Mute) && SerializeTag(ar, "InGameTime", InGameTime)
                             && SerializeTag(ar, "FirstStart", FirstStart);
    if (!optionsRead)
        return false;
    gameState.Serialize(ar);
    return ar.GetStatus() == 0;
}

nstd::string UserProfile::ComputeSignature()
{
    ProfileSignature::Digest digest;
    VFS::BinDumperMd5 dumper(digest.Context());
    SerializeBody(dumper);
    return digest.Finish();
}
