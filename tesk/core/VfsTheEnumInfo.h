// Enumeration names kept as one packed text: the names of first..last, each NUL-terminated.
#pragma once

#include "tesk/core/VfsEnumInfo.h"

namespace VFS {

class TheEnumInfo final : public EnumInfo {
public:
    // names: "first\0second\0...last\0", one name for every value from first to last.
    TheEnumInfo(int first, int last, const char* names);

    int minValue() const override { return mFirst; }
    int maxValue() const override { return mLast; }
    // Values below first give the first name, values above last the last one.
    const char* nameOf(int value) const override;
    // ASCII letter case is ignored; a name that is not found gives last.
    int valueOf(const char* name) const override;

private:
    int mFirst;
    int mLast;
    const char* mNames;
};

} // namespace VFS
