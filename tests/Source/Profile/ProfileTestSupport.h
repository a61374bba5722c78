// Writing records to XML text and reading them back, for the profile tests.
#pragma once

#include "tesk/core/Path.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSaverXml.h"

#include <sstream>
#include <string>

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
