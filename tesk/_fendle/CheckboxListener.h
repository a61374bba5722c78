// Fendle::CheckboxListener: what a check box tells its owner.
#pragma once

namespace Fendle {

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChecked(int, bool) {}
};

} // namespace Fendle
