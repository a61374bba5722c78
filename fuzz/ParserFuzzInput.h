// Shared by the fuzz targets of readers that open files through the pak interface: each
// input is written to a file of its own, and assertion boxes answer Ignore.
#pragma once

#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzinput {

// A per-process file named after the target, e.g. "/tmp/tesk-xmlparser-fuzz-<pid>.xml".
inline std::string InputPath(const char* target)
{
    return std::string("/tmp/tesk-") + target + "-fuzz-" + std::to_string(getpid()) + ".xml";
}

inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Any assertion answers Ignore, so a fault that still raises one does not end the run.
inline bool SetUp()
{
    tesk::vfs::Init();
    tesk::gDeveloperMode = 1;
    tesk::SetPresetMessageBoxAnswer(tesk::kIdIgnore);
    return true;
}

} // namespace fuzzinput
