// Ovek::SGxWidgetBase: the mix-in of widgets that host a scene.
#pragma once

namespace Ovek {

class SGxVisitor;

// Owners override accept to let a visitor walk their scene. The accumulated update time
// (hundredths of a second) counts up from the widget's addition to the manager and goes
// back to 0 each time the scene is drawn.
class SGxWidgetBase {
public:
    virtual ~SGxWidgetBase() = default;

    virtual void accept(SGxVisitor&) {}

    float updateTime() const { return mUpdateTime; }
    void setUpdateTime(float hundredths) { mUpdateTime = hundredths; }
    void addUpdateTime(float hundredths) { mUpdateTime += hundredths; }

private:
    float mUpdateTime = 0;
};

} // namespace Ovek
