// The framework's small XML pull parser: one node per call, read from the pak interface.
#pragma once

#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {

class XMLParser {
public:
    XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;
    virtual ~XMLParser();

    // Opens the file through the pak interface; false with an error text when it is
    // missing or too small to hold a document.
    bool OpenFile(const tesk::vfs::Path& path);

    // The next node; false at the clean end of the file or on an error (see HasFailed).
    bool NextElement(XMLElement& element);

    const nstd::string& GetErrorText() const { return mError; }
    bool HasFailed() const { return mFailed; }
    int GetCurrentLineNum() const { return mLine; }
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
    void UnreadChar() { --mReadPos; }
    bool Fail(const nstd::string& text);

    Outcome ReadNode(XMLElement& element);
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

// Replaces the named entities amp, apos, cr, gt, lt, nbsp and quot by their character;
// every other "&" stays as it is.
nstd::string DecodeXmlEntities(const nstd::string& text);

} // namespace Fendle
