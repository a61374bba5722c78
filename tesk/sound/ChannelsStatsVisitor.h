// Ovek::ChannelsStatsVisitor: one line of text per live sound instance for the debug overlay.
#pragma once

#include <sstream>

#include "tesk/sound/SoundInstance.h"

namespace Ovek {

class ChannelsStatsVisitor : public tesk::sound::SoundInstance::Visitor {
public:
    ChannelsStatsVisitor(std::ostringstream& out, bool fullPaths) : mOut(out), mFullPaths(fullPaths) {}
    void Visit(tesk::sound::SoundInstance* instance) override;

private:
    std::ostringstream& mOut;
    bool mFullPaths;
    int mLine = 0;
};

} // namespace Ovek
