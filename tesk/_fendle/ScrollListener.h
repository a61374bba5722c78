// Fendle::ScrollListener: hears the value of a scroll bar.
#pragma once

namespace Fendle {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(int id, float value) {}
};

} // namespace Fendle
