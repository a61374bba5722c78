// Saving a file so that nothing already on disk is lost: the new bytes go to a file
// beside the target (its name + ".tmp"), are flushed to the disk, and only then replace
// the target in one rename. A save that fails at any step, or a process that ends in the
// middle of one, leaves the previous file whole.
#pragma once

#include <functional>
#include <string>

#include "tesk/core/nstd_string.h"

namespace tesk {

struct SaveResult {
    enum Outcome : int {
        kSaved = 0,
        kFailed = 1,   // a step failed; the reason says which and why
        kStopped = 2,  // the replace check said no: the new file stays beside the old one
    };
    Outcome outcome = kFailed;
    // What failed and the system's reason, e.g. "could not write ...: No space left on device".
    std::string reason;
    // The two parts of the reason: the system's text ("No space left on device") and the
    // step with its file ("could not write ...").
    std::string cause;
    std::string step;

    bool Saved() const { return outcome == kSaved; }
};

// Asked after the new file is complete and before it replaces the target; false leaves
// the target as it was (tests use it to stand for a process ended at that moment).
using ReplaceCheck = std::function<bool(const nstd::string& path)>;

// Saves the bytes as the file at the engine path.
SaveResult SaveFileSafely(const nstd::string& path, const std::string& bytes, const ReplaceCheck& check = {});

// The same for an encoder that writes a file by name: `write` makes the file at the host
// path it is given and says whether it succeeded (errno tells why not).
SaveResult SaveFileSafely(const nstd::string& path, const std::function<bool(const std::string& hostPath)>& write,
                          const ReplaceCheck& check = {});

// The name the new bytes are written under before they replace the target.
std::string SaveTemporaryPath(const nstd::string& path);

} // namespace tesk
