// Full object names: "level.object".
#include "Events/QualifyName.h"

// Rewrites the name in place; once it holds a dot, repeated calls change nothing.
void QualifyName(nstd::string& name, const nstd::string& prefix)
{
    if (name.empty() || prefix.empty() || name.find('.') != nstd::string::npos)
        return;
    name = prefix + "." + name;
}
