// The attribute form of animation commands.
#include "Events/AnimaAction.h"

#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsSerialize.h"

// The same calls load and save, as the archive's direction decides, and the answer is true
// whatever was read.
bool SerializeAnimaActionAttributes(VFS::IOArchive& archive, AnimaAction& action)
{
    {
        // The animated node it drives: recorded by the reader that knows its scene.
        tesk::DeclareRead declare(tesk::names::kAnimation);
        VFS::SerializeAttr(archive, "id", action.id, nstd::string());
    }
    VFS::SerializeAttr(archive, "play_rate_changed", action.has_play_rate, false);
    VFS::SerializeAttr(archive, "time_changed", action.has_time, false);
    {
        tesk::DeclareRead declare(kAnimationStates.Kind());
        VFS::SerializeAttr(archive, "state", action.state, nstd::string(kAnimationStates("stop")));
    }
    // Only a loaded word needs the check. Unlike the ReadActionRecord form, an unknown word stays
    // in the action and the function still succeeds.
    if (archive.isLoading())
        tesk::CheckWord(kAnimationStates, std::string_view(action.state.c_str(), action.state.size()),
                        archive.File().c_str(), archive.Line());
    // A rate of 1 is written out, since the default here is 0.
    VFS::SerializeAttr(archive, "play_rate", action.play_rate, 0.0f);
    VFS::SerializeAttr(archive, "time", action.time, -1.0f);
    VFS::SerializeAttr(archive, "delay", action.delay, 0.0f);
    return true;
}
