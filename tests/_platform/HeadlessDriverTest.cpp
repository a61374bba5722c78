// The headless driver plays its input script at the script's virtual times and closes
// the window when the script has run out.
#include "AppFixture.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/thread/MsTimer.h"

using namespace testapp;

TEST_F(AppTest, ScriptPlaysAtItsTimesThenCloses)
{
    Fendle::HeadlessDriver driver;
    driver.LoadScript("# comment\n"
                      "0 move 10 20\n"
                      "30 click 10 20 right\n"
                      "not-a-time move 1 1\n"
                      "60 text hi\n"
                      "90 key 13\n");
    ASSERT_EQ(driver.Steps().size(), 4u);
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Backend().SetPumpHook([&driver](Fendle::HeadlessBackend& b) { driver.Feed(b); });
    std::vector<uint32_t> passTimes;
    while (app->UpdateAppStep())
        passTimes.push_back(tesk::TimeMs());
    std::vector<std::string> input;
    for (const std::string& call : app->Widgets().calls)
        if (call.rfind("Mouse", 0) == 0 || call.rfind("Key", 0) == 0)
            input.push_back(call);
    std::vector<std::string> expected = {
        "MouseMove 10,20", "MouseMove 10,20", "MouseDown 10,20 -1", "MouseMove 10,20",
        "MouseUp 10,20 -1", "KeyChar 104", "KeyChar 105", "KeyDown 13", "KeyChar 13", "KeyUp 13",
    };
    EXPECT_EQ(input, expected);
    EXPECT_TRUE(app->IsQuitting());
    // Each pass moves the virtual clock by the frame period of 10 ms.
    ASSERT_GE(passTimes.size(), 2u);
    EXPECT_EQ(passTimes[1] - passTimes[0], 10u);
}
