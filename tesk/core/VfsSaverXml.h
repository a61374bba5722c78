// The XML writer archive: builds a document while a record is written, prints it at the end.
#pragma once

#include "tesk/core/VfsSaverTxt.h"

#include <istream>
#include <memory>
#include <ostream>

namespace VFS {

class SaverXml : public SaverTxt {
public:
    // The document starts with an XML declaration of version 1.0, naming the encoding
    // when one is given. It is printed to the stream when the archive is destroyed.
    SaverXml(std::ostream& stream, const tesk::vfs::Path& path, const char* encoding);
    ~SaverXml() override;

    const char* tagName() const override;
    // Reader-only operations: a writer reports them as unreachable and returns false.
    bool atSectionEnd() override;
    bool enterNextSection() override;
    bool resetSection() override;

    bool enterSection(const char* name) override;
    bool leaveSection() override;
    bool enterAttrib(const char* name) override;
    using IOArchive::enterTag;
    // A child element whose text is the next value; without a name the value becomes
    // the current element's own text.
    bool enterTag(const char* name) override;

private:
    struct Document;

    void FlushPendingValue();

    std::unique_ptr<Document> mDocument;
};

// Writes each byte of the input as two lower-case hex digits, the low nibble first.
std::ostream& HexEncode(std::istream& input, std::ostream& output);

} // namespace VFS
