// The test application's set-up.
#include "AppFixture.h"

#include "tesk/thread/MsTimer.h"

namespace testapp {

// Runs the application on a virtual clock with test doubles supplied through its factories. A
// sleep the loop asks for is added to this one shared list and moves the clock by the same amount,
// so no real time passes. SetUp installs the hooks before it makes the application.
std::vector<uint32_t>& Sleeps()
{
    static std::vector<uint32_t> sleeps;
    return sleeps;
}

namespace {

void RecordSleep(uint32_t ms)
{
    Sleeps().push_back(ms);
    tesk::MsTimer::AdvanceVirtualClock(ms);
}

Fendle::WidgetManagerBase* MakeWidgets()
{
    return new RecordingWidgets;
}

Fendle::WinPlatform* MakePlatform(Fendle::FendleAppBase& app)
{
    return new Fendle::WIN_FendleAppBase(app, std::make_unique<BoxRecordingBackend>());
}

tesk::Render* MakeRender(Fendle::WindowBackend&)
{
    return new PacedRender;
}

} // namespace

void AppTest::SetUp()
{
    tesk::MsTimer::UseVirtualClock(1000);
    Sleeps().clear();
    Fendle::FendleAppBase::SetSleepFunction(RecordSleep);
    Fendle::FendleAppBase::SetWidgetManagerFactory(MakeWidgets);
    Fendle::WinPlatform::SetFactory(MakePlatform);
    Fendle::WIN_FendleAppBase::SetRenderFactory(MakeRender);
    app = std::make_unique<TestApp>();
    Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
}

void AppTest::TearDown()
{
    // The application is destroyed first, while the virtual clock and the recorded sleep are still
    // in place.
    app.reset();
    tesk::MsTimer::UseRealClock();
    Fendle::FendleAppBase::SetSleepFunction(nullptr);
}

bool AppTest::Pass(uint32_t ms)
{
    tesk::MsTimer::AdvanceVirtualClock(ms);
    return app->UpdateAppStep();
}

} // namespace testapp
