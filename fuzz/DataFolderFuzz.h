// Shared by the fuzz targets of readers that take their file from the game's data: a
// loose data folder of this process is mounted, and each input is written to the file the
// reader asks for.
#pragma once

#include "ParserFuzzInput.h"

#include <unistd.h>


#include <filesystem>
#include <initializer_list>
#include <string>

namespace fuzzinput {

class DataFolder {
public:
    // "/tmp/tesk-<target>-fuzz-<pid>/_datadirs", mounted as the data with the files the
    // target writes (a mounted folder lists its files once).
    DataFolder(const char* target, std::initializer_list<const char*> files)
        : mRoot(std::string("/tmp/tesk-") + target + "-fuzz-" + std::to_string(getpid()))
    {
        SetUp();
        std::filesystem::create_directories(mRoot + "/_datadirs");
        for (const char* file : files)
            Write(file, nullptr, 0);
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(mRoot.c_str(), true));
        tesk::vfs::MountDataDirs("_datadirs");
    }

    // Writes the input as the data file at that relative path ("locations/x/Hint.xml").
    bool Write(const std::string& relative, const uint8_t* data, size_t size) const
    {
        const std::filesystem::path file = std::filesystem::path(mRoot) / "_datadirs" / relative;
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        return WriteInput(file.string(), data, size);
    }

    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};

} // namespace fuzzinput
