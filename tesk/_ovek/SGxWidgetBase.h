// Ovek::SGxWidgetBase: the mix-in of widgets that host a scene.
#pragma once

namespace Fendle {
class Graphics;
}

namespace Ovek {

class SGxNode;
class SGxVisitor;

// Owners override accept to let a visitor walk their scene. The accumulated update time
// (hundredths of a second) counts up from the widget's addition to the manager and goes
// back to 0 each time the scene is drawn.
class SGxWidgetBase {
public:
    virtual ~SGxWidgetBase() = default;

    virtual void accept(SGxVisitor&) {}

    // Draws the root's scene, or without a root the scene accept walks, depth-sorted in the
    // context's clip, and advances it by the accumulated time (at most a tenth of a second).
    // A context with an empty clip draws nothing and leaves the time to accumulate.
    void drawScene(Fendle::Graphics& graphics, SGxNode* root);

    float updateTime() const { return mUpdateTime; }
    void setUpdateTime(float hundredths) { mUpdateTime = hundredths; }
    void addUpdateTime(float hundredths) { mUpdateTime += hundredths; }

private:
    float mUpdateTime = 0;
};

} // namespace Ovek
