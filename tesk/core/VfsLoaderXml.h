// The XML reader archive: walks a parsed document with a stack of cursors.
#pragma once

#include "tesk/core/VfsLoaderTxt.h"

#include <cstdint>
#include <istream>
#include <memory>

namespace VFS {

class LoaderXml : public LoaderTxt {
public:
    LoaderXml(std::istream& stream, const tesk::vfs::Path& path);
    ~LoaderXml() override;

    // Parses the whole stream; the folder of path becomes the archive's folder.
    void Open(std::istream& stream, const tesk::vfs::Path& path);

    // A file that does not read (a parse error, or no element at all), or reads on past
    // places that are not sound XML (a stray "<", bytes that are not text), is reported once
    // as it is opened, as a content error (tesk::ReportContentError) naming the file's path,
    // the line and the column of its first fault. Callers learn of it here (true: the file
    // gives them nothing) and report it no second time.
    bool HasError() const;
    // Whether the file was reported: as it was opened, a parse error or a place read past
    // (which may have swallowed an element); while it is walked, an element nested deeper than
    // the sections the reader holds (told once, at its line: it is not read). A caller that
    // then misses what it needs tells nothing more.
    bool Told() const;
    // 1-based position of a parse error.
    int ErrorRow() const;
    int ErrorColumn() const;
    const char* ErrorText() const;
    // 1-based position of the first place that was read past (XmlTree::MalformedRow); 0
    // when there is none.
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
    // A named tag is the next child of that name when one is left (those passed over are not
    // taken); else the next child whatever its name.
    bool enterTag(const char* name) override;
    bool enterText() override;
    using IOArchive::isTag;
    // Also takes the current section when it is that element (tesk/core/ContentElements.h).
    bool isTag(const char* name) const override;
    void TakeSection() override;
    void PassOverChildren(const char* name) override;
    void PassOverAttribute(const char* name) override;
    void TellUntaken(bool on) override;
    // The line of the current section's start tag (of the tag's element while a tag is
    // entered); 0 at the root, in a section not found or refused.
    int Line() const override;
    bool ValueTold() const override;
    // The elements and attributes that look-ups by name (enterSection, enterAttrib) have
    // walked through so far, the one found included: what a caller that bounds its work
    // charges for them.
    uint64_t LookedThrough() const;

private:
    void ReportFaults(const tesk::vfs::Path& path) const;

    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace VFS
