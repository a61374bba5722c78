// A walk over an XML text before the document parser sees it: nesting and attribute limits.
#pragma once

#include <string>

namespace VFS {

// The document parser recurses once per element level and looks attributes up one by one,
// so very deep or very wide elements exhaust the stack or take quadratic time. This walk
// follows the parser's own rules for where markup starts and ends (declarations end at the
// first '>' outside their three known attributes, text and quoted values step over whole
// UTF-8 sequences as the parser does), so the nesting it counts is never below the
// parser's.
class XmlDocumentCheck {
public:
    // Deepest element nesting accepted; content files stay far below it.
    static constexpr int kMaxNesting = 512;
    // Most attributes accepted on one element.
    static constexpr int kMaxAttributes = 1024;

    // Null when the parser may take the text; else why it is refused.
    static const char* Refusal(const std::string& text);

    // The text as the parser must be given it: cut at its first NUL byte and followed by
    // NUL bytes, so a multi-byte sequence cut at the end is never read past the buffer.
    static std::string Padded(std::string text);
};

}  // namespace VFS
