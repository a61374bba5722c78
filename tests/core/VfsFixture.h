// Test helpers: a temporary resource folder, zip packages written with minizip or the zip tool.
#pragma once

#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vfstest {

namespace fs = std::filesystem;

// One member of a package written by PackageWriter.
struct Member
{
    std::string name;
    std::string bytes;
    int method = Z_DEFLATED;  // 0 stores the bytes
};

// Writes a zip package with minizip's writer.
class PackageWriter
{
public:
    explicit PackageWriter(const fs::path& path) : mZip(Create(path)) { EXPECT_NE(mZip, nullptr) << path; }
    ~PackageWriter() { Close(); }

    PackageWriter& Add(const Member& m)
    {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(mZip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, m.method,
                                        m.method ? Z_BEST_COMPRESSION : 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(mZip, m.bytes.data(), unsigned(m.bytes.size()));
        zipCloseFileInZip(mZip);
        return *this;
    }
    PackageWriter& Add(const std::string& name, const std::string& bytes, int method = Z_DEFLATED)
    {
        return Add(Member{name, bytes, method});
    }
    // Writes the given bytes as they are and declares whatever size and CRC the caller says.
    PackageWriter& AddRaw(const std::string& name, const std::string& stored, int method, uint64_t declaredSize,
                          uint32_t declaredCrc)
    {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip3_64(mZip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(mZip, stored.data(), unsigned(stored.size()));
        zipCloseFileInZipRaw64(mZip, declaredSize, declaredCrc);
        return *this;
    }
    void Close()
    {
        if (mZip)
            zipClose(mZip, nullptr);
        mZip = nullptr;
    }

private:
    static zipFile Create(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        return zipOpen64(path.c_str(), 0);
    }

    zipFile mZip;
};

inline uint32_t Crc(const std::string& s)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// Raw deflate data (no zlib header), as a zip member stores it.
inline std::string Deflate(const std::string& s)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(s.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = uInt(s.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string ReadAll(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a host file, or of an engine-form real path.
inline std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return ReadAll(in);
}

inline void WriteFile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The contents of a file of the file system, or "<missing>" when it does not open.
inline std::string Contents(const char* name, uint32_t flags = 20)
{
    auto in = tesk::vfs::Open(name, flags);
    return in && *in ? ReadAll(*in) : std::string("<missing>");
}

// A fresh resource folder with the file system initialised over it; both go away after the test.
class VfsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vfs-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        tesk::vfs::Init();
    }
    void TearDown() override
    {
        tesk::vfs::Shutdown();
        fs::remove_all(root);
    }

    fs::path Paks() const { return root / "_datapaks"; }
    fs::path Dirs() const { return root / "_datadirs"; }

    // Packs a folder with the zip tool; extra options such as "-0" or "-P secret".
    void ZipTool(const fs::path& folder, const fs::path& package, const std::string& options = "")
    {
        fs::create_directories(package.parent_path());
        const std::string cmd =
            "cd '" + folder.string() + "' && zip -q -r -X " + options + " '" + package.string() + "' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    fs::path root;
};

}  // namespace vfstest
