// The program's log written into a temporary folder for one test, and read back.
#pragma once

#include "TempFolder.h"
#include "tesk/core/Debug.h"

#include <string>

class LogCapture
{
public:
    LogCapture()
    {
        tesk::CloseLog();
        tesk::SetLogAppDataFolder(mFolder.Path().c_str());
        tesk::OpenLog("capture");
    }
    ~LogCapture()
    {
        tesk::ReleaseLog();
        tesk::CloseLog();
        tesk::SetLogAppDataFolder("");
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text()
    {
        tesk::FlushLog();
        return ReadWholeFile(mFolder / "capture.log");
    }

private:
    TempFolder mFolder;
};
