// The real widget manager behind the window layer: window pixels reach the widget under the
// mouse in its own coordinates, and losing the window releases held keys.
#include "AppFixture.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_platform/InputTranslate.h"
#include "tesk/_platform/WinMessages.h"

using namespace testapp;

namespace {

// Writes down what reaches it as text, in the order it comes. Its overrides would hide the base's
// other overloads of the same names, so the using lines bring those back.
class Target : public Fendle::Widget {
public:
    std::vector<std::string> heard;
    void MouseDown(int x, int y, int button, int count) override
    {
        heard.push_back("Down " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button) +
                        " n" + std::to_string(count));
    }
    void MouseUp(int x, int y, int button, int) override
    {
        heard.push_back("Up " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(button));
    }
    void KeyUp(int key) override { heard.push_back("KeyUp " + std::to_string(key)); }
    using Widget::MouseDown;
    using Widget::MouseUp;
};

Fendle::WidgetManagerBase* MakeRealManager()
{
    return new Fendle::WidgetManager();
}

class WidgetInputTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The first app goes before the second is built, so the two never exist together, and the
        // factory is set before the new app is made and started.
        app.reset();
        Fendle::FendleAppBase::SetWidgetManagerFactory(MakeRealManager);
        app = std::make_unique<TestApp>();
        Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
        ASSERT_TRUE(app->Init(0, nullptr));
        // This pass runs before the widget is added, so nothing it delivers ends up in the
        // widget's record.
        Pass(0);
        target.reset(new Target);
        target->Resize(500, 300, 40, 20);
        Manager().AddWidget(target.get());
    }
    // The cast is unchecked and holds only because the factory above makes this type.
    Fendle::WidgetManager& Manager() { return *static_cast<Fendle::WidgetManager*>(app->WidgetManager()); }

    boost::intrusive_ptr<Target> target;
};

} // namespace

TEST_F(WidgetInputTest, ClicksInAHalfSizeWindowReachTheWidgetInItsOwnCoordinates)
{
    app->Backend().Resize(512, 384);
    // Window pixel 255,155 doubles to 510,310 on the logical screen; less the widget's corner at
    // 500,300 that is 10,10.
    app->Backend().Click(Fendle::input::kLeft, 255, 155, 1);
    app->Backend().Click(Fendle::input::kRight, 255, 155, 1);
    Pass(20);
    EXPECT_EQ(target->heard, (std::vector<std::string>{"Down 10,10 b0 n1", "Up 10,10 b0", "Down 10,10 b1 n1",
                                                       "Up 10,10 b1"}));
}

TEST_F(WidgetInputTest, LosingTheWindowReleasesHeldKeysAtTheFocus)
{
    Manager().SetFocus(target.get());
    app->Backend().KeyDown(tesk::win::VK_SHIFT);
    app->Backend().KeyDown('A');
    Pass(20);
    app->Backend().Focus(false);
    Pass(20);
    // No key up was sent, so both come from the loss of focus: 16 is Shift and 65 is 'A'. Key
    // downs are missing because the widget does not record them.
    EXPECT_EQ(target->heard, (std::vector<std::string>{"KeyUp 16", "KeyUp 65"}));
    EXPECT_FALSE(Manager().IsKeyDown('A'));
}
