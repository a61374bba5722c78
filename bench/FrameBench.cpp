// The frame rate of the sample game's busiest frame, headless: the Shore as a new game shows it
// (the level with its spray particles, the display and the belt panel), each frame one game
// update of 20 ms and one draw through the renderer over the software device on one thread.
// Needs the sample game built in this tree (TESK_BUILD_CONTENT=ON, the default).
// Run it on one core: taskset -c 2 ./bench_frame --benchmark_repetitions=5
// TESK_GAME_FOLDER=<folder> reads the game from elsewhere; TESK_FRAME_PNG=<file> writes the last
// frame drawn.
#include "GameApp.h"
#include "InGame/Game_Board.h"
#include "Profile/ProfileManager.h"
#include "SampleProgram.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSpans.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFrameMs = 20;

// The game with the Shore on screen, built once for every benchmark of the run.
class ShoreFrame
{
public:
    bool Start(const std::filesystem::path& gameFolder, std::string* error)
    {
        char pattern[] = "/tmp/bench-frame-XXXXXX";
        if (!mkdtemp(pattern))
            return Fail(error, "no temporary folder");
        mData = pattern;
        mStarted = true;
        if (!sampletest::StartSampleProgram("bench_frame", mData, gameFolder))
            return Fail(error, "the sample game's packages do not mount");

        tesk::AppProps props;
        if (!tesk::LoadProps(props, "properties.xml"))
            return Fail(error, "no properties.xml");
        mApp = std::make_unique<GameApp>();
        Fendle::ResourceManager& resources = *Fendle::ResourceManager::Get();
        Fendle::ResourceManager::ParseContext parse;
        if (!resources.LoadManifest(tesk::vfs::Path(GameApp::kManifest), parse))
            return Fail(error, "manifest: " + std::string(parse.error.c_str()));
        for (const char* group : {GameApp::kInitGroup, GameApp::kGameGroup}) {
            Fendle::ResourceManager::LoadContext load;
            if (!resources.LoadGroup(group, load))
                return Fail(error, "group " + std::string(group));
        }
        if (!mApp->LoadGameStructure())
            return Fail(error, "no game structure");
        ProfileManagerHolder::Create("Profiles.xml");
        ChooseProfile(nstd::string("Bench"));
        mWidgets = dynamic_cast<Fendle::WidgetManager*>(mApp->WidgetManager());
        if (!mWidgets)
            return Fail(error, "no widget manager");
        mWidgets->SetScreenMapping({0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight});

        // A new game's first location, loaded on its thread, then out of black.
        mApp->StartListEntry(1);
        for (int frames = 0; mApp->LocationScreen() != nullptr && frames < 20000; ++frames) {
            mApp->UpdateF(2);
            tesk::thread::Sleep(1);
        }
        Game_Board* board = mApp->GetGameBoard();
        if (!board || !board->GetLocationBoard())
            return Fail(error, "the Shore did not load");
        // The pointer over the display keeps the belt panel out.
        mWidgets->MouseMove(kWidth / 2, kHeight - 40);
        for (int i = 0; i < 150 && !board->IsFadeInFinished(); ++i)
            Update();
        for (int i = 0; i < 100; ++i)
            Update();

        tesk::gfx::SwConfig config;
        config.workerThreads = 0;
        mRender.reset(Fendle::D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config)));
        if (mRender->Setup(nullptr, kWidth, kHeight, true, nullptr) != tesk::Render::RESULT_OK)
            return Fail(error, "the renderer did not start");
        mTarget = Fendle::MemoryImage::Create(kWidth, kHeight, Fendle::Image::PFxRGBA);
        mTarget->SetFlags(0);
        return true;
    }

    void Update()
    {
        tesk::MsTimer::AdvanceVirtualClock(kFrameMs);
        mApp->UpdateF(float(kFrameMs) / 10.0f);
    }

    void Draw()
    {
        Ovek::UpdateAnimaClock();
        mRender->BeginFrame(mTarget.get(), 0xFF000000u);
        {
            Fendle::Graphics graphics(mRender.get());
            mWidgets->DrawScreen(graphics);
        }
        mRender->EndFrame(nullptr);
        benchmark::DoNotOptimize(mTarget->GetBits(true));
    }

    // Writes the last frame drawn as a PNG file, to see what is measured.
    bool Save(const char* path) { return tesk::SavePNG(nstd::string(path), mTarget.get()); }

    void Stop()
    {
        mRender.reset();
        mTarget.reset();
        if (mApp)
            mApp->RemoveGameBoard();
        mApp.reset();
        if (mStarted)
            sampletest::StopSampleProgram();
        mStarted = false;
        if (!mData.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(mData, ignored);
        }
    }

private:
    static bool Fail(std::string* error, std::string text)
    {
        *error = std::move(text);
        return false;
    }

    std::string mData;
    bool mStarted = false;
    std::unique_ptr<GameApp> mApp;
    Fendle::WidgetManager* mWidgets = nullptr;
    std::unique_ptr<Fendle::D3DInterface> mRender;
    boost::intrusive_ptr<Fendle::MemoryImage> mTarget;
};

ShoreFrame* gShore = nullptr;
std::string gError;

void Report(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One whole frame: the game's update and the draw.
void BM_ShoreFrame(benchmark::State& state)
{
    if (!gShore) {
        state.SkipWithError(gError.c_str());
        return;
    }
    for (auto _ : state) {
        gShore->Update();
        gShore->Draw();
    }
    Report(state);
}

// The draw alone.
void BM_ShoreDraw(benchmark::State& state)
{
    if (!gShore) {
        state.SkipWithError(gError.c_str());
        return;
    }
    for (auto _ : state)
        gShore->Draw();
    Report(state);
}

} // namespace

BENCHMARK(BM_ShoreFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShoreDraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* folder = std::getenv("TESK_GAME_FOLDER");
    const std::filesystem::path game = folder ? folder : TESK_GAME_DIR;
    ShoreFrame shore;
    if (!std::filesystem::exists(game / "_datapaks"))
        gError = "the sample game is not built in " + game.string();
    else if (shore.Start(game, &gError))
        gShore = &shore;
    std::printf("span kernels: %s\n", tesk::gfx::Spans().name);
    benchmark::RunSpecifiedBenchmarks();
    // TESK_FRAME_PNG=<file>: the last frame, to look at.
    if (const char* png = std::getenv("TESK_FRAME_PNG"); png && gShore && !gShore->Save(png))
        std::fprintf(stderr, "could not write %s\n", png);
    gShore = nullptr;
    shore.Stop();
    benchmark::Shutdown();
    return gError.empty() ? 0 : 1;
}
