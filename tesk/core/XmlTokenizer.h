// The one reading of XML that both parsers share: the document reader (`VFS::XmlTree`) and the
// framework's pull parser (`Fendle::XMLParser`) take their tokens from this tokenizer, so that a
// file is sound for both or for neither, and each fault of a file is met at one place and told
// in one set of words (core/XmlFaults.h) whichever parser read it.
//
// The grammar: an optional byte order mark, then markup and text. A start tag is "<" and a name
// (a letter, "_" or a byte from 127 up, then those, digits, "-", "." and ":"), attributes and
// ">" or "/>"; an attribute is a name, "=" and a value in double or single quotes (blanks
// around "=" allowed); an end tag is "</", the name of the innermost open element, blanks and
// ">". Comments ("<!--" to "-->"), instructions and the declaration ("<?" to "?>"), CDATA
// sections ("<![CDATA[" to "]]>", their text as written) and a document type ("<!DOCTYPE" to
// its ">") may stand anywhere. Texts end at the next "<"; white space around them is dropped
// and runs of it inside become one blank; entities are the named ones of XmlFaults.h and the
// character references "&#65;" and "&#x41;". A file may hold several top-level elements.
//
// Faults of two kinds. Those read past are kept (the first one) and reading goes on: an
// attribute value without quotes (read up to the next blank or the tag's end), an attribute
// without a value (read as empty), a "<" that opens no markup (what follows it is skipped up to
// the next ">", or up to the next "<"), a "<" inside a quoted value, an entity that is none
// (read as written), bytes that are not UTF-8 text or are control characters, a NUL byte (the
// document ends there) and text after the root element (the rest of the file is not read). A
// NUL byte that ends the document inside a tag, a value, a comment or another construct stops
// the reading, told at the NUL.
// Every other fault stops the reading where it stands: a tag, a quoted value, a comment, a
// CDATA section, an instruction or an element that is never closed is told where it opens.
//
// Nesting and attribute counts are capped, every look-ahead is bounded by the next delimiter,
// and nothing is read twice but the places of the faults, so reading takes linear time.
#pragma once

#include "tesk/core/XmlFaults.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tesk::xml {

// Deepest element nesting read (elements that close themselves do not count).
inline constexpr int kMaxNesting = 256;
// Most attributes on one element, unless a parser asks for fewer.
inline constexpr int kMaxAttributes = 1024;
// Largest file read: a longer one is refused whole.
inline constexpr size_t kMaxDocumentBytes = size_t(64) << 20;
// NUL bytes the tokenizer needs after the document's last byte.
inline constexpr size_t kPadding = 8;

// A span of the document's bytes.
struct Span {
    const char* data = nullptr;
    uint32_t size = 0;
    std::string_view View() const { return {data ? data : "", size}; }
};

struct TokenAttribute {
    Span name;
    Span value;
    // The value holds an entity to decode.
    bool entities = false;
};

// What a file holds that is not sound, in the author's words, and where (1-based; 0 when there
// is none): the first place read past and the fault that stopped the reading.
struct Outcome {
    Place past;
    std::string pastWhat;
    Place stop;
    std::string stopWhat;
    bool Stopped() const { return stop.line != 0; }
    bool Told() const { return Stopped() || past.line != 0; }
    // "<file>, line <L>, column <C>: <what>" (both, the place read past leading); empty when
    // nothing is wrong.
    std::string Report(std::string_view file) const;
};

class Tokenizer {
public:
    enum Kind : uint8_t {
        kStartTag,    // name, the attributes (Attributes()), selfClosing
        kEndTag,      // name
        kText,        // text: from its first to its last byte that is not white space
        kCData,       // text: the section's bytes as written
        kComment,     // text: between "<!--" and "-->"
        kInstruction, // text: between "<?" and "?>"
        kEnd,         // the document ended cleanly (places read past may have been told)
        kStopped,     // a fault stopped the reading (Stop())
    };

    struct Token {
        Kind kind = kEnd;
        Span name;
        Span text;
        bool selfClosing = false;
        // A text that reads as its own bytes (no entity, no white space but single blanks).
        bool plain = true;
        // A text that decodes to white space only.
        bool blank = false;
        // Past the token's last byte.
        const char* end = nullptr;
    };

    // The document is the file's bytes up to its first NUL byte; data holds size bytes and then
    // at least kPadding NUL bytes. size is the file's size (a parser that read more than
    // kMaxDocumentBytes passes what it read: the file is refused). maxAttributes caps the
    // attributes of one element.
    Tokenizer(const char* data, size_t size, int maxAttributes = kMaxAttributes);

    // The next token; kEnd or kStopped once, and again on every later call.
    Kind Next(Token& token);
    // The attributes of the last start tag, in the order written (no name twice).
    const std::vector<TokenAttribute>& Attributes() const { return mAttributes; }

    // The fault that stopped the reading (kNone before and without one); a file too small, too
    // large or of UTF-16 text is stopped as the tokenizer is made.
    Fault StopFault() const { return mStop; }
    // Names the fault concerns (the element, the attribute, the open element of a mismatch).
    std::string_view StopName() const { return mStopName; }
    std::string_view StopOpenName() const { return mStopOpenName; }
    // The place of a position in the document (1-based; tabs reach every fourth column, a line
    // ends at "\n", "\r\n" or "\r", bytes that continue a UTF-8 sequence take no column).
    // Cheap for positions that only grow.
    Place PlaceOf(const char* at);
    // The 1-based line of a position (as PlaceOf counts lines); cheap for positions that only
    // grow, and kept apart from PlaceOf's so that faults' places cost it nothing.
    int LineOf(const char* at);
    // The place where reading stands: the last byte of the last token (the end of the file
    // after kEnd; the fault's place after kStopped).
    Place Current();
    // What the file holds that is not sound, as far as it has been read.
    Outcome Result();

    const char* Begin() const { return mData; }

private:
    Kind Stop(Fault fault, const char* at, std::string_view name = {}, std::string_view openName = {});
    // The document ended inside a construct (inside: what it is, as kNulInside words it): when
    // a NUL byte ended it, the NUL is the fault, at its place; else fault, at at.
    Kind RanOut(Fault fault, const char* at, std::string_view inside, std::string_view name = {});
    void Past(Fault fault, const char* at, std::string what);
    void CheckEntities(const char* p, const char* end);
    Kind StartTag(Token& token, const char* p);
    bool Duplicate(std::string_view name);
    Kind EndTag(Token& token, const char* p);
    // The end of what a "<" begins at p when it is no tag: a comment, CDATA, an instruction, a
    // document type (token filled, true) or stray markup (skipped, false).
    bool Markup(Token& token, const char* p, Kind& kind);
    Kind Text(Token& token, const char* p);

    const char* mData;
    const char* mText;  // past a byte order mark
    const char* mEnd;   // the first NUL byte, or the end of the file
    const char* mNul = nullptr;
    const char* mPos;
    const int mMaxAttributes;
    bool mRootSeen = false;
    bool mDone = false;
    Kind mLast = kEnd;
    const char* mLastEnd = nullptr;

    struct Open {
        Span name;
        const char* at;
    };
    std::vector<Open> mOpen;
    std::vector<TokenAttribute> mAttributes;
    std::unordered_set<std::string_view> mNames;

    Fault mStop = Fault::kNone;
    const char* mStopAt = nullptr;
    std::string mStopName, mStopOpenName;
    Place mStopOpenPlace;
    // How far reading went (the text before it is checked for bytes that are no text).
    const char* mReadTo = nullptr;

    Fault mPast = Fault::kNone;
    const char* mPastAt = nullptr;
    std::string mPastWhat;
    const char* mCheckedTo = nullptr;

    // The last place found, to go on from.
    const char* mPlaceAt = nullptr;
    int mPlaceLine = 1, mPlaceUsed = 0;
    // The last line found by LineOf, to go on from, and the first "\r" and "\n" past it.
    const char* mLineAt = nullptr;
    int mLine = 1;
    const char* mNextCr = nullptr;
    const char* mNextLf = nullptr;
};

// The text as it reads: entities decoded, and with condense runs of white space as one blank.
void DecodeText(const char* data, size_t size, bool condense, std::string& out);

// The entity at p ("&") before end: the bytes it takes and its UTF-8 form in out (up to four
// bytes, length set); 0 when none starts there.
size_t EntityAt(const char* p, const char* end, char* out, int& length);

} // namespace tesk::xml
