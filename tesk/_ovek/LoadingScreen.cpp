// The loading screen: starts its thread when shown, follows the progress, draws it on request.
#include "tesk/_ovek/LoadingScreen.h"

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/TeskThread.h"

namespace Ovek {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Once the progress stands still and the thread has ended, redraws come this often.
constexpr float kIdleRedrawSeconds = 0.1f;
constexpr const char* kMeterFont = "FONT_DEVELOP_TEXT_12";
constexpr Color kBarColor{250, 240, 170, 255};

} // namespace

LoadingScreen::LoadingScreen(tesk::thread::Thread* thread, LoadProgress* progress)
    : mThread(thread), mProgress(progress)
{
    if (const tesk::AppProps* props = tesk::AppProps::Instance())
        mVerbose = props->GetBool("LoadingScreenVerbose", false);
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::AddedToManager(Fendle::WidgetManager* manager)
{
    // The meter lives only while the screen is in a manager; UpdateMeter, GetPercent and Draw each
    // test for it. The thread starts last, once the meter exists and the size is set.
    mMeter = std::make_unique<Meter>();
    if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get())
        mMeter->font = resources->GetFontIfLoaded(kMeterFont);
    SGxWidget<Fendle::Widget>::AddedToManager(manager);
    Resize(0, 0, kScreenWidth, kScreenHeight);
    if (mThread != nullptr)
        mThread->Start();
}

void LoadingScreen::RemovedFromManager(Fendle::WidgetManager* manager)
{
    SGxWidget<Fendle::Widget>::RemovedFromManager(manager);
    mMeter.reset();
}

void LoadingScreen::UpdateF(float hundredths)
{
    SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    UpdateMeter(hundredths * 0.01f);
}

void LoadingScreen::UpdateMeter(float dt)
{
    // Worked out before the meter test, so the flag stays current without a meter. Having no
    // thread counts as done.
    mThreadDone = mThread == nullptr || mThread->GetState() == tesk::thread::Thread::kFinished;
    if (!mMeter)
        return;
    mMeter->timer += dt;
    // Each counter is read once per update and kept in the meter, so the percentage, the text and
    // the bar drawn later use the same pair.
    const int done = mProgress != nullptr ? mProgress->done.load() : 0;
    const int total = mProgress != nullptr ? mProgress->total.load() : 0;
    // A running thread forces this branch on every update, so the timer builds up only after the
    // thread ends and the counters stop changing.
    if (done != mMeter->lastDone || total != mMeter->lastTotal || !mThreadDone) {
        mMeter->timer = 0;
        mMeter->lastRedraw = 0;
        mMeter->lastDone = done;
        mMeter->lastTotal = total;
        MarkDirtySelf();
    }
    // With updates of 0.04 s, the timer reaches 0.12 and redraws, then next at 0.24. Just after a
    // reset both values are 0, so the test fails and the screen isn't marked twice.
    if (mMeter->timer - kIdleRedrawSeconds >= mMeter->lastRedraw) {
        MarkDirtySelf();
        mMeter->lastRedraw = mMeter->timer;
    }
}

int LoadingScreen::GetPercent() const
{
    if (!mMeter || mMeter->lastDone <= 0 || mMeter->lastTotal <= 0)
        return 0;
    // Multiplying first keeps the integer division useful: 3 of 7 gives 300 / 7 = 42, while 3 / 7
    // would give 0.
    return mMeter->lastDone * 100 / mMeter->lastTotal;
}

void LoadingScreen::Draw(Fendle::Graphics& graphics)
{
    if (!mVerbose || !mMeter)
        return;
    const int width = mWidth;
    const int height = mHeight;
    const Color saved = graphics.GetColor();
    Fendle::Font* savedFont = graphics.GetFont();
    graphics.SetColor(kOpaqueWhite);
    // Without the font both text lines are skipped, but the frame and bar are still drawn.
    if (mMeter->font != nullptr) {
        graphics.SetFont(mMeter->font);
        graphics.DrawString(StrFormat("LOADING LOCATION  %2d%%   [%2d/%2d]", GetPercent(), mMeter->lastDone,
                                            mMeter->lastTotal),
                            150, height - 100);
        if (!mThreadDone && mProgress != nullptr) {
            graphics.DrawString(mProgress->GetText() + StrFormat("  %4.2g", mMeter->timer), 150, height - 50);
        }
    }
    graphics.DrawRect(0, height - 21, width, 20);
    if (mMeter->lastDone >= 1 && mMeter->lastTotal >= 1) {
        // The bar grows outwards from the middle: at width 1024 and 1 of 4 done, it is 1022 / 4 =
        // 255 wide and starts at x = 384.
        const int barWidth = (width - 2) * mMeter->lastDone / mMeter->lastTotal;
        graphics.SetColor(kBarColor);
        graphics.FillRect((width - barWidth) / 2, height - 19, barWidth, 18);
    }
    graphics.SetFont(savedFont);
    graphics.SetColor(saved);
}

} // namespace Ovek
