// Deep copies of descriptor lists.
#include "tesk/_fendle/ListDataElement.h"

namespace Fendle {

// Each element clones itself through the virtual call, so nested lists are copied to full depth;
// no element may be null.
std::unique_ptr<DataElement> ListDataElement::Clone() const
{
    auto copy = std::make_unique<ListDataElement>();
    copy->mElements.reserve(mElements.size());
    for (const std::unique_ptr<DataElement>& element : mElements)
        copy->mElements.push_back(element->Clone());
    return copy;
}

} // namespace Fendle
