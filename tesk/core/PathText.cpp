// The text of an evaluated path expression.
#include "tesk/core/PathText.h"

#include "tesk/core/Path.h"

namespace tesk::vfs {

nstd::string PathText(const PathExpr& expression)
{
    return Path(expression).Text();
}

} // namespace tesk::vfs
