// The lookup of cursor names.
#include "tesk/render/CursorNames.h"

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/ResourceNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/render/Cursor-Res.h"

namespace tesk {

// Defines the lookup of cursor names: a name with a slot in FendleAppBase is found at once, and
// otherwise the declared entries of the CursorRes kind decide.
void DefineCursorNames(NameResolver& names)
{
    names.Define(names::kCursor, [](const NameUse& use, std::string&) {
        if (Fendle::FendleAppBase::FindNamedCursorSlot(use.name.c_str()) >= 0)
            return NameFound::kFound;
        return Fendle::FindDeclared(use.name, CursorRes::Kind());
    });
}

} // namespace tesk
