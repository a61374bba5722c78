// A program that shows the renderer's test card in its window until it is asked to close;
// the virtual-display check compares the window's pixels with the card's golden picture.
#include "_platform/swdevice/TestCard.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_platform/StartupRegistrations.h"

namespace {

class CardApp : public Fendle::FendleAppBase {
public:
    void LoadingFinished() override {}
    void ReportError(const char*) override {}
    void RequestQuit() override { Shutdown(); }
    void LoadingThreadProc() override {}
    bool InitGame(int, char**) override { return true; }
    void DrawOverWidgets(Fendle::Graphics& graphics) override { mCard.Draw(*graphics.GetRender()); }

    testcard::TestCard mCard;
};

} // namespace

int main(int argc, char** argv)
{
    tesk::StartupRegistrations startup(argc, argv);
    CardApp app;
    Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
    app.SetTitle("Test card");
    if (!app.Init(argc, argv) || !app.Render())
        return 3;
    app.mCard.RenderTargets(*app.Render());
    while (app.UpdateAppStep()) {
    }
    return 0;
}
