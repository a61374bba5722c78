// Shared by the location tests: a data root of loose files that each test writes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Settings/Settings.h"
#include "core/VfsFixture.h"

namespace locationtest {

// A file system over a fresh "_datadirs" folder; Put writes a file and mounts again, since
// loose folders are listed when they are mounted.
class LocationFilesTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        gSettings = Settings();
    }
    void TearDown() override
    {
        gSettings = Settings();
        VfsTest::TearDown();
    }
    void Put(const std::string& name, const std::string& text)
    {
        vfstest::WriteFile(Dirs() / name, text);
        tesk::vfs::Shutdown();
        // The program's paths (a profile test sets them up) move the resource folder.
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }
};

} // namespace locationtest
