// The title screen: publisher logos, the white veil, the engine logo scene and the exit delay.
#include "gamelib/TitleScreen.h"

#include <algorithm>
#include <string>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/GuiNotifyValue.h"
#include "tesk/_ovek/GuiProto.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/MP.h"
#include "tesk/core/Path.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/SoundSystem.h"

namespace gamelib {

namespace {

// Runs the first screen as a chain of phases that UpdateF steps through: an optional start widget,
// the publisher pictures, then the logo scene under a white veil until the application is told to
// go on. Each phase returns early from UpdateF, so the later timers stand still until it is over.
// Loading runs beside this: AddedToManager starts it, or the start button does when the start
// widget is up, and SetLoadingDone sets the flag that lets the exit timers fall. Draw shows the
// state the updates left, and MouseUp cuts phases short.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// After loading the swell falls at this rate, and only then the exit delay at its own.
constexpr float kLoadSwellRate = 1.5f;
// Both rates are per second: a full swell of 1 is gone after about 0.67 s and the delay of 1 after
// another 1.25 s, so the screen stays nearly 2 s after loading unless a click ends it.
constexpr float kExitDelayRate = 0.8f;

// Without application properties every key reads as false.
bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && props->GetBool(key, false);
}

} // namespace

TitleLogoSequence::TitleLogoSequence() : mFolder("publisher") {}

TitleLogoSequence::~TitleLogoSequence() = default;

bool TitleLogoSequence::NextLogo()
{
    // Time and alpha restart only when a picture is dropped. Dropping the last one thus starts the
    // veil at full white, while later calls with no picture leave the running veil alone.
    if (mImage) {
        mImage = nullptr;
        mTime = 0;
        mAlpha = 0;
    }
    while (mNextNumber < kMaxLogos) {
        // The number becomes a single digit, which holds only while kMaxLogos is at most 10.
        const nstd::string path = mFolder + "/logo" + static_cast<char>('0' + mNextNumber);
        // Counted up before the load, so a missing picture is passed over and never tried again.
        ++mNextNumber;
        mImage = Fendle::Image::GetImage(path);
        if (mImage)
            break;
    }
    return HasLogo();
}

bool TitleLogoSequence::Update(float dt)
{
    if (mDrawn) {
        if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance()) {
            app->SetCursorIndex(0);
            app->UpdateCursor();
        }
    }
    mTime += dt;
    // The fade-out lasts as long as the fade-in.
    constexpr float kFade = kFadeInEnd;
    // The alpha follows the picture's age: 0.25 s gives 63, 1 s to 4 s gives 255, and 4.75 s gives
    // 63 again.
    if (mTime < kFadeInEnd)
        mAlpha = static_cast<int>(mTime / kFade * 255);
    else if (mTime < kHoldEnd)
        mAlpha = 255;
    else if (mTime < kEnd)
        mAlpha = static_cast<int>((kEnd - mTime) / kFade * 255);
    else
        mAlpha = 0;
    mAlpha = std::clamp(mAlpha, 0, 255);
    // With no picture the same ramp clears the veil during the first second. From then on alpha is
    // pinned at 255, as the fade-out branch would otherwise bring the veil back after 4 s.
    if (!mImage) {
        if (mTime >= kFadeInEnd)
            mAlpha = 255;
        return false;
    }
    if (mTime > kEnd)
        NextLogo();
    return HasLogo();
}

bool TitleLogoSequence::Draw(Fendle::Graphics& graphics)
{
    mDrawn = true;
    const Ovek::Color saved = graphics.GetColor();
    if (mImage) {
        graphics.SetColor(Ovek::kOpaqueWhite);
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
        if (mAlpha > 0) {
            graphics.SetColor(Ovek::Color(255, 255, 255, mAlpha));
            graphics.DrawImageStretched(mImage.get(), Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight),
                                        mImage->GetCelRect(0));
        }
    } else if (mAlpha < 255) {
        // The veil is the inverse of alpha: 63 leaves white at 192, and at 255 nothing is drawn.
        graphics.SetColor(Ovek::Color(255, 255, 255, 255 - mAlpha));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    }
    graphics.SetColor(saved);
    return true;
}

TitleScreen::TitleScreen() : mLogoSequence(std::make_unique<TitleLogoSequence>())
{
    mLogoSequence->NextLogo();
    // The logo scene waits when the start widget shows, because its no-parallax box decides
    // whether the scene is loaded at all. If the widget cannot be made, the scene loads at once.
    if (!PropertyIsTrue("StartDebugWidget") || !CreateStartWidget())
        LoadEngineLogo();
}

TitleScreen::~TitleScreen()
{
    if (mStartWidget)
        RemoveWidget(mStartWidget.get());
}

bool TitleScreen::CreateStartWidget()
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    Ovek::Gui::Proto* proto =
        resources != nullptr ? Ovek::Gui::FindResource(resources->FindRes(kStartWidgetId, Ovek::Gui::Res::Kind())) : nullptr;
    if (proto == nullptr)
        return false;
    mStartWidget = Ovek::Gui::Proto::CreateWidget(*proto);
    if (!mStartWidget)
        return false;
    AddWidget(mStartWidget.get());
    SetChecked(kDeveloperMode, tesk::gDeveloperMode != 0);
    SetChecked(kStatistics, tesk::DebugOverlay().mode != 0);
    SetChecked(kNoSound, PropertyIsTrue("NoSoundNeeded"));
    SetChecked(kNoParallax, PropertyIsTrue("NoParallaxNeeded"));
    TESK_LOG << "Start-up: the developer start widget waits for its start button\n";
    return true;
}

// The control writes its state through the pointer into the local flag. A missing control or an
// unanswered request counts as unchecked.
bool TitleScreen::IsChecked(int id) const
{
    Fendle::Widget* control = mStartWidget ? mStartWidget->FindWidget(id) : nullptr;
    bool checked = false;
    Ovek::Gui::NotifyValue value;
    value.tag = Ovek::Gui::NotifyValue::kBoolPointer;
    value.boolPointer = &checked;
    return control != nullptr && control->Notify(nullptr, Ovek::Gui::NotifyValue::kGet, 0, &value) && checked;
}

void TitleScreen::SetChecked(int id, bool checked)
{
    Fendle::Widget* control = mStartWidget ? mStartWidget->FindWidget(id) : nullptr;
    if (control == nullptr)
        return;
    Ovek::Gui::NotifyValue value;
    value.tag = Ovek::Gui::NotifyValue::kBool;
    value.boolValue = checked;
    control->Notify(nullptr, Ovek::Gui::NotifyValue::kSet, 0, &value);
}

// The buttons of the start widget speak as "ButtonDepress" with themselves as sender.
bool TitleScreen::Command(const char* text, Fendle::Widget* sender)
{
    if (mStartWidget && sender != nullptr && nstd::string(text) == "ButtonDepress" && OnStartWidget(sender->mId))
        return true;
    return Ovek::SGxWidget<Fendle::Widget>::Command(text, sender);
}

bool TitleScreen::OnStartWidget(int id)
{
    if (!mStartWidget)
        return false;
    Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance();
    switch (id) {
    case kStart: {
        tesk::AppProps* props = tesk::AppProps::Instance();
        if (IsChecked(kNoSound) && !PropertyIsTrue("NoSoundNeeded")) {
            tesk::sound::Shutdown();
            tesk::sound::StartSilent({}, {});
        }
        const bool noParallax = IsChecked(kNoParallax);
        // Must be stored before LoadEngineLogo below, which reads this property to decide whether
        // to load the scene.
        if (props != nullptr && noParallax != PropertyIsTrue("NoParallaxNeeded"))
            (*props)["NoParallaxNeeded"] = noParallax;
        // The button that calls lives in the widget: keep it to the end of this call.
        const boost::intrusive_ptr<Fendle::Widget> keep = mStartWidget;
        RemoveWidget(mStartWidget.get());
        mStartWidget = nullptr;
        TESK_LOG << "Start-up: the developer start widget starts the game\n";
        LoadEngineLogo();
        // AddedToManager held the loading back while the widget was up, so it starts here.
        if (app != nullptr)
            app->StartLoadingThread();
        return true;
    }
    case kUnused:
        // Not a button of the widget: a layout that gives it one is answered as quit.
        TESK_LOG << "Content error: the developer start widget has a button 22; it quits\n";
        [[fallthrough]];
    case kQuit:
        tesk::gDeveloperMode = 0;
        TESK_LOG << "Start-up: the developer start widget quits\n";
        if (app != nullptr)
            app->Shutdown();
        return true;
    default:
        return false;
    }
}

void TitleScreen::LoadEngineLogo()
{
    // Leaving early keeps the default play time of 2 s and rate of 1, so the veil and the exit
    // timers run the same without a scene.
    if (PropertyIsTrue("NoParallaxNeeded"))
        return;
    Ovek::SGxNodePtr scene;
    const tesk::vfs::Path path(kLogoScenePath);
    Ovek::LoadSGxFile(scene, path, Fendle::ResourceManager::Get());
    if (!scene) {
        // One that does not read has been told by its reader; the title goes on without it.
        if (!tesk::vfs::Resolve(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
            tesk::ReportContentError((std::string(kLogoScenePath) + ": the logo scene is missing").c_str());
        TESK_LOG << "Title: no logo scene; the title goes on without it\n";
        return;
    }
    mLogoScene = scene;
    Ovek::SGxFindVisitorT<Ovek::SGxUserProps> finder;
    mLogoScene->accept(finder);
    // A scene without user properties keeps the 2 s default, but one whose properties lack the
    // play time gets 0 and sets no minimum.
    if (Ovek::SGxUserProps* props = finder.result()) {
        mPlayTime = props->properties().GetFloat("Anima.PlayTime", 0.0f);
        mPlayRate = props->properties().GetFloat("Anima.PlayRate", 1.0f);
    }
}

void TitleScreen::SetLoadingDone()
{
    mLoadingDone = true;
    MarkDirtySelf();
}

void TitleScreen::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    mLoadSwell = 0;
    mLoadingDone = false;
    mExitDelay = 1.0f;
    if (manager != nullptr)
        manager->SetFocus(this);
    Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance();
    if (app == nullptr)
        return;
    // UpdateF and Draw also stop at the start widget, so no picture time passes before the start
    // button.
    if (mStartWidget) {
        app->SetCursorIndex(0);
        app->UpdateCursor();
        return;
    }
    app->StartLoadingThread();
}

void TitleScreen::UpdateF(float hundredths)
{
    // Ending the screen takes it out of the manager; it lives on until this update returns.
    const boost::intrusive_ptr<TitleScreen> keep(this);
    Fendle::Widget::UpdateF(hundredths);
    if (mStartWidget)
        return;
    // The argument is in hundredths of a second: 100 makes 1 s.
    const float dt = hundredths * 0.01f;
    // While a picture shows, the scene time, swell and exit delay do not move, even if loading is
    // already done.
    if (mLogoSequence->Update(dt)) {
        MarkDirtySelf();
        return;
    }
    addUpdateTime(hundredths * mPlayRate);
    mSceneStarted = true;
    mSceneTime += dt;
    // Comparing with exactly 0 works because the clamp below, or a click, sets the delay to
    // exactly 0. The scene must also have run its play time.
    if (mLoadingDone && mExitDelay == 0 && mSceneTime >= mPlayTime) {
        if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance())
            app->LoadingFinished();
        return;
    }
    mLoadSwell = std::clamp(mLoadSwell + dt * (mLoadingDone ? -kLoadSwellRate : kLoadSwellRate), 0.0f, 1.0f);
    // The delay stays put until loading is done and the swell has fallen to 0, so the two run one
    // after the other.
    const float fall = mLoadingDone && mLoadSwell == 0 ? kExitDelayRate : 0.0f;
    mExitDelay = std::clamp(mExitDelay - dt * fall, 0.0f, mExitDelayLimit);
    MarkDirtySelf();
}

void TitleScreen::Draw(Fendle::Graphics& graphics)
{
    if (mStartWidget) {
        graphics.SetColor(Ovek::Color(0, 0, 0, 255));
        graphics.FillRect(0, 0, mWidth, mHeight);
        return;
    }
    if (mSceneStarted && mLogoScene)
        drawScene(graphics, mLogoScene.get());
    // Drawn after the scene so that the veil lies over it.
    mLogoSequence->Draw(graphics);
}

void TitleScreen::MouseUp(int /*x*/, int /*y*/)
{
    if (mStartWidget)
        return;
    // A click moves to the next picture. Skipping the last one falls through to the lines below.
    if (mLogoSequence->NextLogo())
        return;
    // Before the scene has started or loading is done, a click can only let the scene be drawn,
    // not end the screen.
    if (!mSceneStarted || !mLoadingDone) {
        mSceneStarted = true;
        return;
    }
    // Both values are set so that the next UpdateF passes its exit test, whatever was left of the
    // delay or the play time.
    mExitDelay = 0;
    mSceneTime = mPlayTime;
}

} // namespace gamelib
