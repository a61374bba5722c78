// The base of the text writers: owns the text value channel.
#pragma once

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsValueOutTxt.h"

#include <string>

namespace VFS {

class SaverTxt : public IOArchive {
public:
    bool isLoading() const override { return false; }
    bool isBinary() const override { return false; }
    ValueIOStream& values() override { return mValues; }

protected:
    // The value written since the last structural call.
    std::string TakePendingValue() { return mValues.TakeText(); }

private:
    ValueOutTxt mValues;
};

} // namespace VFS
