// The base of the text readers: owns the text value channel.
#pragma once

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsValueInpTxt.h"

#include <string_view>

namespace VFS {

class LoaderTxt : public IOArchive {
public:
    bool isLoading() const override { return true; }
    bool isBinary() const override { return false; }
    ValueIOStream& values() override { return mValues; }

    // The value text of an entered attribute or tag; clears a failed state.
    void SetValueText(std::string_view text) { mValues.SetText(text); }

protected:
    const ValueInpTxt& TextValues() const { return mValues; }

private:
    ValueInpTxt mValues;
};

} // namespace VFS
