// The location loading screen: its bar scene, moved by the thread's progress.
#include "LocationLoadingScreen.h"

#include "Events/ContentXml.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Path.h"
#include "tesk/misc/AppProps.h"

namespace {

constexpr const char* kBarSceneProperty = "ParalaxLoadingBarObj";
constexpr const char* kBarNode = "scene/anima_loading";
constexpr const char* kCommonStrings = "STR_COMMON";

} // namespace

LocationLoadingScreen::LocationLoadingScreen(LocationLoadingThread* thread)
    : Ovek::LoadingScreen(thread, thread != nullptr ? &thread->Progress() : nullptr), mThread(thread)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const nstd::string path = props != nullptr ? props->GetString(kBarSceneProperty, nstd::string()) : nstd::string();
    if (path.empty())
        return;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    // The properties name it: one that is not there, or does not read, is told; the screen
    // goes on without a bar.
    Ovek::SGxNodePtr scene = LoadSceneTelling(tesk::vfs::Path(path), "loading bar scene");
    if (!scene)
        return;
    if (StringTable* table = resources != nullptr ? resources->GetStringTable(kCommonStrings) : nullptr) {
        SGxTextSTVisitor texts(table, kCommonStrings);
        scene->accept(texts);
    }
    nstd::string barPath(kBarNode);
    if (Ovek::SGxNode* bar = scene->findNode(barPath)) {
        Ovek::SGxFindVisitorT<Ovek::SGxAnimaControl> finder;
        bar->accept(finder);
        if (finder.result() != nullptr && finder.result()->control() != nullptr) {
            mBar = finder.result()->control();
            // The progress alone moves the bar: it does not play on its own.
            mBar->stop();
        }
    }
    mScene = new Ovek::SGxPosition(Vector3(512, 384, 0), scene.get());
}

LocationLoadingScreen::~LocationLoadingScreen() = default;

void LocationLoadingScreen::Draw(Fendle::Graphics& graphics)
{
    const int percent = GetPercent();
    if (percent == 100 || !mScene)
        return;
    if (mBar) {
        const Ovek::AnimaRange& range = mBar->range();
        mBar->setTime((range.end - range.start) * static_cast<float>(percent) / 100.0f, true);
    }
    drawScene(graphics, mScene.get());
}
