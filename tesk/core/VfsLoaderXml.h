// The XML reader archive: walks a parsed document with a stack of cursors.
#pragma once

#include "tesk/core/VfsLoaderTxt.h"

#include <istream>
#include <memory>

namespace VFS {

class LoaderXml : public LoaderTxt {
public:
    LoaderXml(std::istream& stream, const tesk::vfs::Path& path);
    ~LoaderXml() override;

    // Parses the whole stream; the folder of path becomes the archive's folder.
    void Open(std::istream& stream, const tesk::vfs::Path& path);

    bool HasError() const;
    // 1-based position of a parse error.
    int ErrorRow() const;
    int ErrorColumn() const;
    const char* ErrorText() const;
    // 1-based position of the first markup that is not XML and was skipped (a stray "<");
    // 0 when there is none. Opening such a file reports it as a content error
    // (tesk::ReportContentError) with the file's path, line and column.
    int MalformedRow() const;
    int MalformedColumn() const;
    // The most bytes this reader holds while it is walked with names of at most longestName
    // bytes: its document, its cursors, and room for the longest value it may copy or decode.
    size_t MostHeld(size_t longestName) const;

    const char* tagName() const override;
    bool atSectionEnd() override;
    // Element names compare the way paths do (letter case ignored).
    bool enterSection(const char* name) override;
    bool enterNextSection() override;
    bool leaveSection() override;
    // Attribute names compare exactly.
    bool enterAttrib(const char* name) override;
    bool resetSection() override;
    using IOArchive::enterTag;
    bool enterTag(const char* name) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace VFS
