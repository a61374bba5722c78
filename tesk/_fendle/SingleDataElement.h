// Fendle::SingleDataElement: one word of a descriptor command, quotes kept until unquoted.
#pragma once

#include <string>
#include <utility>

#include "tesk/_fendle/DataElement.h"

namespace Fendle {

class SingleDataElement : public DataElement {
public:
    explicit SingleDataElement(std::string word) : DataElement(false), mWord(std::move(word)) {}

    std::unique_ptr<DataElement> Clone() const override { return std::make_unique<SingleDataElement>(mWord); }

    std::string mWord;
};

} // namespace Fendle
