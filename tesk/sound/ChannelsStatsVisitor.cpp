// Ovek::ChannelsStatsVisitor: one line of text per live sound instance for the debug overlay.
#include "tesk/sound/ChannelsStatsVisitor.h"

#include <iomanip>

#include "tesk/core/PathUtils.h"

namespace Ovek {

void ChannelsStatsVisitor::Visit(tesk::sound::SoundInstance* instance)
{
    const tesk::sound::Sound* sound = instance->GetSound();
    const nstd::string name = mFullPaths ? sound->GetName() : tesk::FileNameOf(sound->GetName(), false);
    mOut << std::setw(2) << ++mLine << "." << std::setw(20) << name.c_str() << "[" << static_cast<const void*>(sound)
         << "]" << " Vol=( " << instance->mVolume.load() << " )";
    if (instance->IsChannelPlaying())
        mOut << " =PLAYING= ";
    mOut << "\n";
}

} // namespace Ovek
