// Fendle::DataElement: the parsed form of a descriptor command's parts, a word or a list.
#pragma once

#include <memory>

namespace Fendle {

class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    // A deep copy.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    bool IsList() const { return mIsList; }

private:
    bool mIsList;
};

} // namespace Fendle
