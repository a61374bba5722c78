// The game's application object.
#pragma once

#include "tesk/_fendle/FendleAppBase.h"

class GameApp : public Fendle::FendleAppBase {
public:
    GameApp();
    ~GameApp() override;

    void Shutdown() override;
    void LoadingFinished() override;
    void ReportError(const char* text) override;
    void RequestQuit() override;
    void LoadingThreadProc() override;
    bool InitGame(int argc, char** argv) override;
    bool PreInit() override;
    bool StartLoading() override;
};

// The one application object while the program runs; null before and after.
GameApp* GetGameApp();
