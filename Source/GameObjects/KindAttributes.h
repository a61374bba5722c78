// Attribute readers that several object kinds share.
#pragma once

#include "tesk/core/TVector2.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

#include <cmath>

// Two finite floats; the value is untouched unless the attribute is present and readable.
inline bool TryReadFloatPairAttr(VFS::IOArchive& ar, const char* name, TVector2<float>& value)
{
    float x = 0.0f;
    float y = 0.0f;
    tesk::DeclareRead declare(tesk::kNumber);
    if (!ar.enterAttrib(name) || !VFS::SerializeFloatPair(ar.values(), x, y) || !std::isfinite(x) ||
        !std::isfinite(y))
        return false;
    value = TVector2<float>(x, y);
    return true;
}
