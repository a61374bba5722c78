// The program's start-up and shutdown: the process-wide services in their fixed order.
#pragma once

// True when the application property "CollectorsEdition" is a true boolean.
extern bool gCollectorsEdition;

// Starts the process-wide services and the application; 0 when everything started, 3
// when the application could not start. A start that cannot go on (no properties file)
// ends the process through its report with exit code 3.
int AppInit(int argc, const char* const* argv);
// One pass of the main loop: 0 while the application runs, non-zero once it has ended.
int AppStep();
// Releases what AppInit created, in reverse order; each step tolerates a service that
// was never created.
void AppShutdown();
