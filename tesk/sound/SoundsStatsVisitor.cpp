// Ovek::SoundsStatsVisitor: one line of text per registered sound for the debug overlay.
#include "tesk/sound/SoundsStatsVisitor.h"

#include <iomanip>

#include "tesk/core/PathUtils.h"

namespace Ovek {

void SoundsStatsVisitor::Visit(tesk::sound::Sound* sound)
{
    const nstd::string name = mFullPaths ? sound->GetName() : tesk::FileNameOf(sound->GetName(), false);
    mOut << std::setw(2) << ++mLine << "." << std::left << std::setw(65) << name.c_str() << std::right << "\n";
}

} // namespace Ovek
