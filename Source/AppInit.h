// The program's start-up and shutdown: the process-wide services in their fixed order.
#pragma once

namespace Ovek {
class GameCPU;
}
class GameApp;

// The whole run: start-up, the main loop, shutdown. 0 after a normal end; non-zero when
// the start failed (3 when the application could not start).
int AppMain(int argc, char** argv);
// Starts the process-wide services and the application; 0 when everything started, 3
// when the application could not start.
int AppInit(int argc, char** argv);
// One pass of the main loop: 0 while the application runs, 1 once it has ended.
int AppStep();
// Releases what AppInit created, in reverse order; each step tolerates a service that
// was never created.
void AppShutdown();
// Creates the game application unless it exists; returns it.
GameApp* CreateGameApp();

// The command processor of "cm:" commands; null outside start-up and shutdown.
Ovek::GameCPU* GetCommandProcessor();
