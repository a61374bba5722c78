// The framework's small XML pull parser: one node per call, read from the pak interface. It
// reads with the tokenizer the XML reader reads with (core/XmlTokenizer.h), so the two read
// the same files alike and tell their faults in the same words at the same places.
#pragma once

#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/Path.h"
#include "tesk/core/XmlTokenizer.h"
#include "tesk/core/nstd_string.h"

#include <memory>
#include <string>
#include <vector>

namespace Fendle {

class XMLParser {
public:
    XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;
    virtual ~XMLParser();

    // Opens the file through the pak interface and reads it whole (up to 64 MB); false with an
    // error text when it is missing, too small to hold a document (4 bytes or fewer), larger
    // than that, or UTF-16 text.
    //
    // A file that opens but is not sound XML is reported once per opening as a content error
    // (tesk::ReportContentError) naming the file, the line and the column, in the words the
    // XML reader uses and at the place it uses: a fault that stops the parse as it is met, and
    // places that are read on (an attribute without quotes or without a value, a stray "<",
    // bytes that are not text, an unknown entity, text after the root element, which ends the
    // file cleanly) when the parse ends or stops or the file is closed (what the caller left
    // unread is read then, so that its faults are told too). A missing file is left to the
    // caller.
    bool OpenFile(const tesk::vfs::Path& path);

    // The next node; false at the clean end of the file or on an error (see HasFailed).
    bool NextElement(XMLElement& element);

    // For the reader of the nodes: a fault it finds in the file's content at the node just
    // read ("a comment inside StringTable"), reported like the parser's own, unless this
    // opening has been reported already.
    void ReportFault(const nstd::string& what);

    const nstd::string& GetErrorText() const { return mError; }
    bool HasFailed() const { return mFailed; }
    // Whether what has been read of the file so far is not sound (a fault read past, a stop, or a
    // fault its reader found): a reader whose content may then be short tells nothing more of
    // what it lacks, since the author was told of the file.
    bool HasFaults() { return mFailed || mReported || (mTokens && mTokens->Result().Told()); }
    // The place of the node just read (1-based; tabs reach every fourth column): a start tag's
    // "<" (where the XML reader places its element, whatever lines the tag spans), the last
    // character of any other node; after a failure, the fault's place.
    int GetCurrentLineNum() const { return mLine; }
    int GetCurrentColumn() const { return mColumn; }
    const tesk::vfs::Path& GetFileName() const { return mFileName; }

    // Attributes no reader asks for (tesk/core/ContentElements.h): those of a start tag its
    // reader took that it never looked up (XMLElement::FindAttribute, found or not) are kept
    // here, and told once each at the tag's line when the file is closed (or TellUnasked is
    // called), unless the file was told not sound by then.
    void KeepUnasked(const XMLElement& element);
    void TellUnasked();
    // Both off unless a caller turns them on: comments and instructions are skipped.
    void SetReturnComments(bool on) { mReturnComments = on; }
    void SetReturnInstructions(bool on) { mReturnInstructions = on; }

private:
    void CloseFile();
    // Stops the parse with the error text callers see; the author is told what the tokenizer
    // found, once.
    bool Fail(const nstd::string& text);
    // Once per opening: what the tokenizer found so far, when anything.
    void ReportPending();
    void Locate();
    void Locate(const char* at);
    nstd::string StopText() const;
    nstd::string LastSection() const;
    void CloseLastSection(XMLElement& element);

    nstd::string mError;
    bool mFailed = false;
    tesk::vfs::Path mFileName;
    int mLine = 0;
    int mColumn = 0;
    bool mReported = false;
    // The file's bytes (and the tokenizer's padding) and the tokenizer reading them.
    std::unique_ptr<char[]> mData;
    std::unique_ptr<tesk::xml::Tokenizer> mTokens;
    bool mEnded = false;

    nstd::string mSection;
    bool mPendingEnd = false;
    bool mReturnComments = false;
    bool mReturnInstructions = false;
    std::string mScratch;
    struct Unasked {
        int line;
        std::string name;
        std::string element;
        std::vector<std::string> asked;
    };
    std::vector<Unasked> mUnasked;
};

// Replaces the named entities amp, apos, cr, gt, lt, nbsp and quot and the character
// references ("&#65;", "&#x42;") by their character, as both parsers decode them; every other
// "&" stays as it is.
nstd::string DecodeXmlEntities(const nstd::string& text);

} // namespace Fendle
