// Fendle::Checkbox: a two-state box drawn from two images or as a plain box with a cross.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/CheckboxListener.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/Widget.h"

namespace Fendle {

// A two-state widget whose checked rectangle decides how its images are used: width 0 asks for one
// image per state, another width for two parts of the unchecked image.
class Checkbox : public Widget {
public:
    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);

    // Tells the listener even when the state stays the same; pass false to set it silently.
    void SetChecked(bool checked, bool tellListener = true);
    bool IsChecked() const { return mChecked; }

    void Draw(Graphics& graphics) override;
    void MouseDown(int x, int y, int button, int count) override;
    using Widget::MouseDown;

    // Not owned; may be null.
    CheckboxListener* mListener = nullptr;
    bool mChecked = false;
    boost::intrusive_ptr<Image> mUncheckedImage;
    boost::intrusive_ptr<Image> mCheckedImage;
    TRect<int> mCheckedRect;
    TRect<int> mUncheckedRect;
    Ovek::Color mOutlineColor = Ovek::kOpaqueWhite;
    Ovek::Color mInnerColor{80, 80, 80, 255};
    Ovek::Color mCheckColor{255, 255, 0, 255};
};

} // namespace Fendle
