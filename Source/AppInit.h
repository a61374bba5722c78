// The program's start-up and shutdown: the process-wide services in their fixed order.
#pragma once

// True when the application property "CollectorsEdition" is a true boolean.
extern bool gCollectorsEdition;

// Starts the process-wide services; 0 when everything started. A start that cannot go
// on (no properties file) ends the process through its report with exit code 3.
int AppInit(int argc, const char* const* argv);
// Releases what AppInit created, in reverse order; each step tolerates a service that
// was never created.
void AppShutdown();
