// Ovek::SGxWidget<W>: a framework widget that hosts a scene and counts the time its scene has to catch up.
#pragma once

#include "tesk/_ovek/SGxWidgetBase.h"

namespace Fendle {
class WidgetManager;
}

namespace Ovek {

// W is Fendle::Widget or a class derived from it. The accumulated time starts at 0 when the
// widget joins the manager, grows with every UpdateF and is spent when the scene is drawn.
template <class W>
class SGxWidget : public W, public SGxWidgetBase {
public:
    using W::W;

    void AddedToManager(Fendle::WidgetManager* manager) override
    {
        setUpdateTime(0);
        W::AddedToManager(manager);
    }

    void UpdateF(float hundredths) override
    {
        addUpdateTime(hundredths);
        W::UpdateF(hundredths);
    }
};

} // namespace Ovek
