// The title screen: publisher logos, the white veil, the engine logo scene and the exit delay.
#include "gamelib/TitleScreen.h"

#include <algorithm>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Path.h"
#include "tesk/misc/AppProps.h"

namespace gamelib {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// After loading the swell falls at this rate, and only then the exit delay at its own.
constexpr float kLoadSwellRate = 1.5f;
constexpr float kExitDelayRate = 0.8f;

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
    if (mImage) {
        mImage = nullptr;
        mTime = 0;
        mAlpha = 0;
    }
    while (mNextNumber < kMaxLogos) {
        const nstd::string path = mFolder + "/logo" + static_cast<char>('0' + mNextNumber);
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
    if (mTime < kFadeInEnd)
        mAlpha = static_cast<int>(mTime / kFade * 255);
    else if (mTime < kHoldEnd)
        mAlpha = 255;
    else if (mTime < kEnd)
        mAlpha = static_cast<int>((kEnd - mTime) / kFade * 255);
    else
        mAlpha = 0;
    mAlpha = std::clamp(mAlpha, 0, 255);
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
        graphics.SetColor(Ovek::Color(255, 255, 255, 255 - mAlpha));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    }
    graphics.SetColor(saved);
    return true;
}

TitleScreen::TitleScreen() : mLogoSequence(std::make_unique<TitleLogoSequence>())
{
    mLogoSequence->NextLogo();
    LoadEngineLogo();
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::LoadEngineLogo()
{
    if (PropertyIsTrue("NoParallaxNeeded"))
        return;
    Ovek::SGxNodePtr scene;
    Ovek::LoadSGxFile(scene, tesk::vfs::Path(kLogoScenePath), Fendle::ResourceManager::Get());
    if (!scene) {
        TESK_LOG << "Content error: the logo scene " << kLogoScenePath << " is missing or unreadable\n";
        return;
    }
    mLogoScene = scene;
    Ovek::SGxFindVisitorT<Ovek::SGxUserProps> finder;
    mLogoScene->accept(finder);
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
    if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance())
        app->StartLoadingThread();
}

void TitleScreen::UpdateF(float hundredths)
{
    // Ending the screen takes it out of the manager; it lives on until this update returns.
    const boost::intrusive_ptr<TitleScreen> keep(this);
    Fendle::Widget::UpdateF(hundredths);
    const float dt = hundredths * 0.01f;
    if (mLogoSequence->Update(dt)) {
        MarkDirtySelf();
        return;
    }
    addUpdateTime(hundredths * mPlayRate);
    mSceneStarted = true;
    mSceneTime += dt;
    if (mLoadingDone && mExitDelay == 0 && mSceneTime >= mPlayTime) {
        if (Fendle::FendleAppBase* app = Fendle::FendleAppBase::Instance())
            app->LoadingFinished();
        return;
    }
    mLoadSwell = std::clamp(mLoadSwell + dt * (mLoadingDone ? -kLoadSwellRate : kLoadSwellRate), 0.0f, 1.0f);
    const float fall = mLoadingDone && mLoadSwell == 0 ? kExitDelayRate : 0.0f;
    mExitDelay = std::clamp(mExitDelay - dt * fall, 0.0f, mExitDelayLimit);
    MarkDirtySelf();
}

void TitleScreen::Draw(Fendle::Graphics& graphics)
{
    if (mSceneStarted && mLogoScene)
        drawScene(graphics, mLogoScene.get());
    mLogoSequence->Draw(graphics);
}

void TitleScreen::MouseUp(int /*x*/, int /*y*/)
{
    if (mLogoSequence->NextLogo())
        return;
    if (!mSceneStarted || !mLoadingDone) {
        mSceneStarted = true;
        return;
    }
    mExitDelay = 0;
    mSceneTime = mPlayTime;
}

} // namespace gamelib
