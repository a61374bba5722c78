// For the profile tests: records written to XML text and read back, and a fixture with a
// player-list manager over a temporary user-data folder.
#pragma once

#include "Profile/ProfileManager.h"
#include "core/TempFolder.h"
#include "tesk/core/Path.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The document a writer produces inside a root element of that name.
template <class Write>
std::string SaveToXml(const char* root, Write write)
{
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, tesk::vfs::Path("test.xml"), "ascii");
        saver.enterSection(root);
        write(saver);
        saver.leaveSection();
    }
    return out.str();
}

// Reads a document: the reader stands in its root element of that name.
template <class Read>
void LoadFromXml(const std::string& text, const char* root, Read read)
{
    std::istringstream in(text);
    VFS::LoaderXml loader(in, tesk::vfs::Path("test.xml"));
    if (loader.enterSection(root))
        read(loader);
    loader.leaveSection();
}

// A temporary user-data folder for player-list managers; the messages they show the player
// are kept in order.
class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override { tesk::vfs::Init(); }
    void TearDown() override { tesk::vfs::Shutdown(); }

    // A manager over the temporary folder, as the program makes it at start.
    std::unique_ptr<ProfileManager> Start()
    {
        return std::make_unique<ProfileManager>("Profiles.xml", tesk::vfs::Path(mFolder.Path().c_str(), true),
                                                [this](const nstd::string& text) { mMessages.push_back(text.str()); });
    }

    std::string File(const std::string& name) const { return mFolder / name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    TempFolder mFolder;
    std::vector<std::string> mMessages;
};
