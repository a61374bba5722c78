// Ovek::SoundsStatsVisitor: one line of text per registered sound for the debug overlay.
#pragma once

#include <sstream>

#include "tesk/sound/Sound.h"

namespace Ovek {

class SoundsStatsVisitor : public tesk::sound::Sound::Visitor {
public:
    SoundsStatsVisitor(std::ostringstream& out, bool fullPaths) : mOut(out), mFullPaths(fullPaths) {}
    void Visit(tesk::sound::Sound* sound) override;

private:
    std::ostringstream& mOut;
    bool mFullPaths;
    int mLine = 0;
};

} // namespace Ovek
