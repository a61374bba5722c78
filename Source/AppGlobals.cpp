// The application-wide record and the error list file.
#include "AppGlobals.h"

#include <fstream>

#include "tesk/sound/AmbientTrackList.h"

AppGlobals::AmbientTrackListHolder::~AmbientTrackListHolder()
{
    Ovek::AmbientTrackList::Destroy();
}

void AppGlobals::WriteErrorList(const char* text)
{
    std::lock_guard<std::mutex> lock(mErrorListMutex);
    if (errorListFirstWrite) {
        errorListFirstWrite = false;
        std::ofstream(kErrorListFile, std::ios::binary | std::ios::trunc) << text;
        return;
    }
    std::ofstream(kErrorListFile, std::ios::binary | std::ios::app) << '\n' << text;
}
