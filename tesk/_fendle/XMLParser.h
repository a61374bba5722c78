// The framework's small XML pull parser: one node per call, read from the pak interface.
#pragma once

#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

#include <string>

namespace Fendle {

class XMLParser {
public:
    XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;
    virtual ~XMLParser();

    // Opens the file through the pak interface; false with an error text when it is
    // missing or too small to hold a document.
    //
    // A file that opens but is not sound XML is reported once per opening as a content
    // error (tesk::ReportContentError) naming the file, the line and the column, in the
    // words the XML reader uses: an error that stops the parse as it is met (a file without
    // any element, a duplicated attribute, text before the root element, a comment that is
    // never closed, UTF-16 text included), and places that are read on (bytes that are not
    // text, an unknown entity or a bare "&", text after the root element, which ends the file
    // cleanly) when the parse ends or stops or the file is
    // closed. A missing file is left to the caller.
    bool OpenFile(const tesk::vfs::Path& path);

    // The next node; false at the clean end of the file or on an error (see HasFailed).
    bool NextElement(XMLElement& element);

    // For the reader of the nodes: a fault it finds in the file's content at the node just
    // read ("a comment inside StringTable"), reported like the parser's own, unless this
    // opening has been reported already.
    void ReportFault(const nstd::string& what);

    const nstd::string& GetErrorText() const { return mError; }
    bool HasFailed() const { return mFailed; }
    int GetCurrentLineNum() const { return mLine; }
    // The column of the last character read (1-based; tabs reach every fourth column).
    int GetCurrentColumn() const { return mColumn; }
    const tesk::vfs::Path& GetFileName() const { return mFileName; }

    // Both off unless a caller turns them on: comments and instructions are skipped.
    void SetReturnComments(bool on) { mReturnComments = on; }
    void SetReturnInstructions(bool on) { mReturnInstructions = on; }

private:
    // Files are read in blocks of this size.
    static constexpr int kBlockSize = 256;
    // Deepest element nesting read; content stays far below it.
    static constexpr int kMaxNesting = 256;

    // What one call has seen of the node it is reading.
    struct NodeState {
        int type = XMLElement::kNone;
        bool sawBlank = false;
        bool inQuotes = false;
        bool quoteClosed = false;
        bool inAttributes = false;
        bool afterEquals = false;
        bool valueEndsQuoted = false;
    };

    // kContinue: the node goes on; kSkipped: a comment or instruction nobody asked for.
    enum class Outcome { kContinue, kNode, kSkipped, kCleanEnd, kError };

    void CloseFile();
    int ReadChar();
    // Only the "<" that opens the next node is read again.
    void UnreadChar()
    {
        --mReadPos;
        --mColumnsUsed;
    }
    void CheckText(unsigned char c);
    void NoteSuspect(std::string what, int line, int column);
    void NoteSuspect(std::string what) { NoteSuspect(std::move(what), mLine, mColumn); }
    // Stops the parse with the error text callers see; the author is told the words (the
    // text itself when none are given) at the place (the last character read by default).
    bool Fail(const nstd::string& text, const std::string& words = {}, int line = 0, int column = 0);
    // The entity begun at the last "&" read in a text or a quoted value, as far as read.
    void WatchEntity(int c, const NodeState& state);
    void EndEntity();
    // Once per opening: a place read on before (if any), then this fault at line, column.
    void Report(const nstd::string& what, int line, int column);
    void ReportPending();

    Outcome ReadNode(XMLElement& element);
    Outcome TopLevelText();
    Outcome ReadCharInNode(XMLElement& element, NodeState& state, int c);
    Outcome ReadOrdinary(NodeState& state, char c);
    Outcome ReadQuote(NodeState& state);
    Outcome ReadOpenAngle(XMLElement& element, NodeState& state);
    Outcome ReadCloseAngle(XMLElement& element, NodeState& state);
    Outcome SkipInstruction(XMLElement& element);
    Outcome SkipComment(XMLElement& element);
    void AppendText(NodeState& state, char c);
    void AppendInTag(NodeState& state, char c, bool quoted);
    void BeginNextAttributeIfDone(XMLElement& element, NodeState& state, char c);
    bool StoreAttribute(XMLElement& element, NodeState& state);
    Outcome FinishStartTag(XMLElement& element, NodeState& state);
    Outcome FinishEndTag(XMLElement& element);
    void CloseLastSection(XMLElement& element);
    nstd::string LastSection() const;

    nstd::string mError;
    bool mFailed = false;
    tesk::vfs::Path mFileName;
    PakFile* mFile = nullptr;
    int mLine = 0;
    int mColumn = 0;
    int mColumnsUsed = 0;

    // The UTF-8 sequence being read: continuation bytes still due and the range of the next.
    int mUtf8Due = 0;
    unsigned char mUtf8Low = 0x80, mUtf8High = 0xBF;
    // The first place read on that is not sound XML (bytes that are not text, a "<" in a
    // quoted value, an unknown entity); reported once with the opening's report.
    std::string mSuspect;
    int mSuspectLine = 0, mSuspectColumn = 0;
    bool mReported = false;
    // Where the node being read and its current attribute's name begin.
    int mNodeLine = 0, mNodeColumn = 0;
    int mAttrLine = 0, mAttrColumn = 0;
    // An entity being read: its text from the "&" and its place.
    std::string mEntity;
    int mEntityLine = 0, mEntityColumn = 0;
    // The first top-level element has begun (content files may hold several); the file has
    // been read to its end as far as it is read.
    bool mRootSeen = false;
    bool mEnded = false;

    char mBuffer[kBlockSize];
    int mReadPos = 0;
    int mFill = 0;

    nstd::string mToken;
    nstd::string mAttrName;
    nstd::string mAttrValue;
    nstd::string mSection;
    int mDepth = 0;
    bool mPendingEnd = false;
    bool mReturnComments = false;
    bool mReturnInstructions = false;
};

// Replaces the named entities amp, apos, cr, gt, lt, nbsp and quot and the character
// references ("&#65;", "&#x42;") by their character, as the XML reader decodes them; every
// other "&" stays as it is.
nstd::string DecodeXmlEntities(const nstd::string& text);

} // namespace Fendle
