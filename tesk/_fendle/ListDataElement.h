// Fendle::ListDataElement: an ordered list of owned descriptor elements.
#pragma once

#include <memory>
#include <vector>

#include "tesk/_fendle/DataElement.h"

namespace Fendle {

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}

    std::unique_ptr<DataElement> Clone() const override;

    std::vector<std::unique_ptr<DataElement>> mElements;
};

} // namespace Fendle
