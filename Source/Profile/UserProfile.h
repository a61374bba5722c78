// UserProfile: everything kept for one player: options, play time and progress, stored
// signed as "Profile.xml" in the player's folder.
#pragma once

#include "Profile/ProfileGameState.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"

// The player's settings.
struct ProfileOptions {
    nstd::string Name;
    unsigned short SoundVolume = 100;  // hundredths
    unsigned short MusicVolume = 50;   // hundredths
    bool Mute = false;
    bool CustomCursors = true;  // the application property "CustomCursors" when set
    bool FullScreen = false;
    bool AspectCorrected = false;

    // Both volumes and the four flags; never the name.
    void CopySettingsFrom(const ProfileOptions& other);
};

class UserProfile {
public:
    // The version every profile file carries; another one is refused.
    static constexpr int kVersion = 53;

    explicit UserProfile(const nstd::string& name = nstd::string());

    // Inside the "Profile" element: the signature, then the body. True when everything
    // was transferred and, when reading, the stored signature matches the values read.
    bool Serialize(VFS::IOArchive& ar);
    // Version, options, play time, first-start flag and progress; false when a tag is
    // missing, the version is not kVersion or the archive flagged an error.
    bool SerializeBody(VFS::IOArchive& ar);
    // MD5 of the signing key and the body's value dump, as 32 hex digits.
    nstd::string ComputeSignature();

    ProfileOptions options;
    ProfileGameState gameState;
    bool FirstStart = true;
    unsigned InGameTime = 0;  // seconds
    bool modified = true;     // not stored
    // Where the profile lives (not stored): the number of the folder it was read from or
    // first written to, -1 until it has one, and whether its file is on disk.
    int folder = -1;
    bool written = false;
};
