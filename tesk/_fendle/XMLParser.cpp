// The framework's small XML pull parser: tags, attributes, text, comments and instructions.
#include "tesk/_fendle/XMLParser.h"

#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/XmlFaults.h"
#include "tesk/core/utf8.h"

#include <cstring>

namespace Fendle {

namespace {

// An entity's text is at most this long before it is judged.
constexpr size_t kLongestEntity = 40;

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool EndsWithSlash(const nstd::string& s) { return !s.empty() && s.back() == '/'; }

void DropLastChar(nstd::string& s) { s.Resize(s.size() - 1); }

bool IsEntityNameChar(int c)
{
    return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

// A character reference at text ("&#65;", "&#x42;"), as the XML reader decodes it: the bytes
// it takes and its UTF-8 form; 0 when it is not one (it is then read as written).
size_t CharacterReference(std::string_view text, char* out, int& length)
{
    const bool hex = text.size() > 2 && text[2] == 'x';
    const size_t first = hex ? 3 : 2;
    const size_t semicolon = text.find(';', first);
    // Eight digits reach past every character.
    if (semicolon == std::string_view::npos || semicolon == first || semicolon - first > 8)
        return 0;
    uint32_t code = 0;
    for (size_t i = first; i < semicolon; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = (c | 0x20) - 'a' + 10;
        else
            return 0;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (code == 0 || code > 0x10FFFF)
        return 0;
    length = tesk::Utf8EncodeChar(code, out);
    return length > 0 ? semicolon + 1 : 0;
}

} // namespace

nstd::string DecodeXmlEntities(const nstd::string& text)
{
    if (text.find('&') == nstd::string::npos)
        return text;
    nstd::string result;
    result.Reserve(text.size());
    const char* s = text.data();
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
        const std::string_view rest(s + i, size_t(length - i));
        char bytes[4] = {};
        int count = 1;
        size_t size = 0;
        if (s[i] == '&')
            size = tesk::xml::IsCharacterReference(rest) ? CharacterReference(rest, bytes, count)
                                                          : tesk::xml::NamedEntity(rest, bytes[0]);
        if (size) {
            for (int k = 0; k < count; ++k)
                result.PushBack(bytes[k]);
            i += static_cast<int>(size) - 1;
        } else {
            result.PushBack(s[i]);
        }
    }
    return result;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

void XMLParser::CloseFile()
{
    if (mFile) {
        PakFClose(mFile);
        ReportPending();
    }
    mFile = nullptr;
}

bool XMLParser::Fail(const nstd::string& text, const std::string& words, int line, int column)
{
    if (!mFailed) {
        mError = text;
        // A file that does not open is its caller's to tell; a damaged one is ours.
        if (mLine > 0)
            Report(tesk::xml::Stopped(words.empty() ? text.str() : words).c_str(), line ? line : mLine,
                   line ? column : mColumn);
    }
    mFailed = true;
    return false;
}

void XMLParser::ReportFault(const nstd::string& what)
{
    Report(what, mLine, mColumn);
}

void XMLParser::Report(const nstd::string& what, int line, int column)
{
    if (mReported)
        return;
    mReported = true;
    // Columns count from 1 wherever the fault stands.
    const tesk::xml::Place place{line, column > 0 ? column : 1};
    const std::string text =
        mSuspect.empty()
            ? tesk::xml::Report(mFileName.c_str(), place, what.str())
            : tesk::xml::Report(mFileName.c_str(), {mSuspectLine, mSuspectColumn}, mSuspect, place, what.str());
    tesk::ReportContentError(text.c_str());
}

// A place read past: told when nothing else is told of the file.
void XMLParser::ReportPending()
{
    if (mSuspect.empty() || mReported)
        return;
    mReported = true;
    const std::string text = tesk::xml::Report(mFileName.c_str(), {mSuspectLine, mSuspectColumn}, mSuspect);
    tesk::ReportContentError(text.c_str());
}

bool XMLParser::OpenFile(const tesk::vfs::Path& path)
{
    CloseFile();
    mReadPos = mFill = 0;
    mToken.clear();
    mSection.clear();
    mDepth = 0;
    mError.clear();
    mFailed = false;
    mFileName = path;
    mLine = 0;
    mColumn = mColumnsUsed = 0;
    mUtf8Due = 0;
    mSuspect.clear();
    mReported = false;
    mEntity.clear();
    mRootSeen = mEnded = false;
    mFile = PakFOpen(path, "r");
    if (!mFile)
        return Fail(nstd::string("Unable to open file ") + path.c_str());
    // From here on the file is there: what is wrong with it is reported.
    mLine = mColumn = 1;
    mFill = static_cast<int>(PakFRead(mBuffer, 1, kBlockSize, mFile));
    mFill = mFill > kBlockSize ? 0 : mFill;
    if (mFill <= 4) {
        // Told at its end when it holds nothing but blanks, as a longer file of blanks is.
        bool blank = true;
        int line = 1, column = 1;
        for (int i = 0; i < mFill; ++i) {
            blank = blank && IsBlank(mBuffer[i]);
            if (mBuffer[i] == '\n') {
                ++line;
                column = 1;
            } else if (mBuffer[i] != '\r') {
                ++column;
            }
        }
        if (!blank)
            line = column = 1;
        mFill = 0;
        return Fail(nstd::string("File too small - invalid xml") + path.c_str(),
                    blank ? tesk::xml::kNoElement : tesk::xml::kTooSmall, line, column);
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mBuffer);
    // A UTF-16 file is a content mistake that is told, not a reason to stop the program.
    if (tesk::xml::LooksLikeUtf16(mBuffer, static_cast<size_t>(mFill))) {
        const bool bigEndian = b[0] == 0xFE || b[0] == 0;
        mFill = 0;
        return Fail(bigEndian ? "UTF-16BE not supported" : "UTF-16LE not supported", tesk::xml::kUtf16);
    } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        mReadPos = 3;
    }
    mLine = 1;
    mColumn = 0;
    mFailed = false;
    mPendingEnd = false;
    return true;
}

int XMLParser::ReadChar()
{
    if (mReadPos == mFill) {
        mReadPos = mFill = 0;
        if (!mFile)
            return -1;
        size_t got = PakFRead(mBuffer, 1, kBlockSize, mFile);
        if (got == 0 || got > static_cast<size_t>(kBlockSize)) {
            // The end stands after the last character read.
            mColumn = mColumnsUsed + 1;
            return -1;
        }
        mFill = static_cast<int>(got);
    }
    const unsigned char c = static_cast<unsigned char>(mBuffer[mReadPos++]);
    if (c == '\n') {
        ++mLine;
        mColumn = mColumnsUsed = 0;
    } else if (c == '\t') {
        mColumn = mColumnsUsed + 1;
        mColumnsUsed = (mColumnsUsed / 4 + 1) * 4;
    } else if (c != '\r' && (c & 0xC0) != 0x80) {
        mColumn = ++mColumnsUsed;
    }
    CheckText(c);
    return c;
}

// Notes the first NUL byte or byte that breaks UTF-8 (overlong forms, surrogates and code
// points past U+10FFFF included).
void XMLParser::CheckText(unsigned char c)
{
    bool bad = false;
    if (mUtf8Due > 0) {
        if (c >= mUtf8Low && c <= mUtf8High) {
            --mUtf8Due;
            mUtf8Low = 0x80;
            mUtf8High = 0xBF;
            return;
        }
        // The sequence broke off: the byte that broke it is read as a new one.
        mUtf8Due = 0;
        bad = true;
    }
    tesk::Utf8Lead shape;
    if (!tesk::Utf8LeadShape(c, shape)) {
        bad = true;
    } else {
        mUtf8Due = shape.continuation;
        mUtf8Low = shape.low;
        mUtf8High = shape.high;
    }
    if (c == 0)
        NoteSuspect("a NUL byte, which is no text");
    else if (bad)
        NoteSuspect(tesk::xml::kNotUtf8);
}

void XMLParser::NoteSuspect(std::string what, int line, int column)
{
    if (!mSuspect.empty())
        return;
    mSuspect = std::move(what);
    mSuspectLine = line;
    mSuspectColumn = column;
}

// Fed every character after an "&" in a text or a quoted value until one ends the entity's
// name: the entity is then judged as the decoding reads it (a character reference is not).
void XMLParser::WatchEntity(int c, const NodeState& state)
{
    if (!mEntity.empty()) {
        mEntity.push_back(static_cast<char>(c));
        const bool reference = mEntity.size() == 2 && c == '#';
        if (!reference && (!IsEntityNameChar(c) || mEntity.size() >= kLongestEntity))
            EndEntity();
    }
    const bool inValue = state.type == XMLElement::kStartTag && state.inQuotes;
    if (c == '&' && (state.type == XMLElement::kText || inValue)) {
        EndEntity();
        mEntity.assign(1, '&');
        mEntityLine = mLine;
        mEntityColumn = mColumn;
    }
}

void XMLParser::EndEntity()
{
    if (mEntity.empty())
        return;
    char character = 0;
    if (!tesk::xml::NamedEntity(mEntity, character) && !tesk::xml::IsCharacterReference(mEntity))
        NoteSuspect(tesk::xml::UnknownEntity(mEntity), mEntityLine, mEntityColumn);
    mEntity.clear();
}

nstd::string XMLParser::LastSection() const
{
    const size_t slash = mSection.RFind('/');
    return slash == nstd::string::npos ? mSection : mSection.SubString(slash + 1);
}

void XMLParser::CloseLastSection(XMLElement& element)
{
    element.mType = XMLElement::kEndTag;
    EndEntity();
    mDepth = mDepth > 0 ? mDepth - 1 : 0;
    const size_t slash = mSection.RFind('/');
    mSection.Resize(slash == nstd::string::npos ? 0 : slash);
}

bool XMLParser::NextElement(XMLElement& element)
{
    for (;;) {
        element.mType = XMLElement::kNone;
        element.mAttributes.Clear();
        if (mFailed || mEnded)
            return false;
        if (mPendingEnd) {
            mPendingEnd = false;
            element.mValue = LastSection();
            CloseLastSection(element);
            return true;
        }
        const Outcome outcome = ReadNode(element);
        if (outcome != Outcome::kSkipped)
            return outcome == Outcome::kNode;
    }
}

XMLParser::Outcome XMLParser::ReadNode(XMLElement& element)
{
    element.mSection = mSection;
    mToken.clear();
    mAttrName.clear();
    mAttrValue.clear();
    NodeState state;
    for (;;) {
        const int c = ReadChar();
        if (c < 0) {
            EndEntity();
            // A file that stops inside an open element was cut short: not a clean end.
            if (state.type == XMLElement::kNone && mSection.empty()) {
                if (!mRootSeen) {
                    Fail("No Element Found", tesk::xml::kNoElement);
                    return Outcome::kError;
                }
                ReportPending();
                return Outcome::kCleanEnd;
            }
            Fail("Unexpected End of File");
            return Outcome::kError;
        }
        const bool first = state.type == XMLElement::kNone && !IsBlank(c);
        if (first) {
            mNodeLine = mLine;
            mNodeColumn = mColumn;
        }
        const Outcome outcome = ReadCharInNode(element, state, c);
        if (first && state.type == XMLElement::kText && mSection.empty())
            return TopLevelText();
        WatchEntity(c, state);
        if (outcome != Outcome::kContinue) {
            EndEntity();
            return outcome;
        }
    }
}

// Text outside every element: before the root it stops the parse; after it, it is told and
// the file ends there.
XMLParser::Outcome XMLParser::TopLevelText()
{
    if (!mRootSeen) {
        Fail("Text Before Root Element", tesk::xml::kTextBeforeRoot, mNodeLine, mNodeColumn);
        return Outcome::kError;
    }
    NoteSuspect(tesk::xml::kTextAfterRoot, mNodeLine, mNodeColumn);
    ReportPending();
    mEnded = true;
    return Outcome::kCleanEnd;
}

XMLParser::Outcome XMLParser::ReadCharInNode(XMLElement& element, NodeState& state, int c)
{
    const bool inTag = state.type == XMLElement::kStartTag || state.type == XMLElement::kEndTag;
    if (c == '"') {
        if (state.type == XMLElement::kStartTag && state.inAttributes && !state.inQuotes)
            BeginNextAttributeIfDone(element, state, '"');
        if (mFailed)
            return Outcome::kError;
        return ReadQuote(state);
    }
    if (state.inQuotes) {
        // Taken as it stands; but markup never holds it, so the author is told.
        if (c == '<' && inTag)
            NoteSuspect(tesk::xml::kAngleInValue);
        if (inTag)
            AppendInTag(state, static_cast<char>(c), true);
        else
            mToken.PushBack(static_cast<char>(c));
        return Outcome::kContinue;
    }
    if (IsBlank(c)) {
        if (!mToken.empty()) {
            state.sawBlank = true;
            if (state.type == XMLElement::kStartTag)
                state.inAttributes = true;
        }
        return Outcome::kContinue;
    }
    if (c < ' ') {
        Fail("Illegal Character");
        return Outcome::kError;
    }
    const bool atTagStart = state.type == XMLElement::kStartTag && mToken.empty() && !state.inAttributes;
    switch (c) {
    case '<':
        return ReadOpenAngle(element, state);
    case '>':
        return ReadCloseAngle(element, state);
    case '/':
        if (atTagStart) {
            state.type = XMLElement::kEndTag;
            return Outcome::kContinue;
        }
        break;
    case '?':
        if (atTagStart)
            return SkipInstruction(element);
        break;
    case '-':
        if (state.type == XMLElement::kStartTag && !state.inAttributes && nstd::EqualsCStr(mToken, "!-"))
            return SkipComment(element);
        break;
    default:
        break;
    }
    if (state.type == XMLElement::kStartTag && state.inAttributes)
        BeginNextAttributeIfDone(element, state, static_cast<char>(c));
    if (mFailed)
        return Outcome::kError;
    return ReadOrdinary(state, static_cast<char>(c));
}

XMLParser::Outcome XMLParser::ReadQuote(NodeState& state)
{
    state.inQuotes = !state.inQuotes;
    if (state.type == XMLElement::kNone)
        state.type = XMLElement::kText;
    if (state.type == XMLElement::kText) {
        AppendText(state, '"');
    } else if (!state.inQuotes && state.afterEquals) {
        state.quoteClosed = true;
        state.valueEndsQuoted = true;
    }
    return Outcome::kContinue;
}

XMLParser::Outcome XMLParser::ReadOpenAngle(XMLElement& element, NodeState& state)
{
    if (state.type == XMLElement::kText) {
        // The "<" opens the next node.
        UnreadChar();
        element.mType = XMLElement::kText;
        element.mValue = DecodeXmlEntities(mToken);
        return Outcome::kNode;
    }
    if (state.type == XMLElement::kNone) {
        state.type = XMLElement::kStartTag;
        return Outcome::kContinue;
    }
    Fail("Unexpected '<'");
    return Outcome::kError;
}

XMLParser::Outcome XMLParser::ReadCloseAngle(XMLElement& element, NodeState& state)
{
    if (state.type == XMLElement::kStartTag)
        return FinishStartTag(element, state);
    if (state.type == XMLElement::kEndTag)
        return FinishEndTag(element);
    Fail("Unexpected '>'");
    return Outcome::kError;
}

XMLParser::Outcome XMLParser::ReadOrdinary(NodeState& state, char c)
{
    switch (state.type) {
    case XMLElement::kNone:
        state.type = XMLElement::kText;
        mToken.PushBack(c);
        break;
    case XMLElement::kText:
        AppendText(state, c);
        break;
    case XMLElement::kStartTag:
        if (state.inAttributes && c == '=' && !state.afterEquals)
            state.afterEquals = true;
        else
            AppendInTag(state, c, false);
        break;
    default:
        mToken.PushBack(c);
        break;
    }
    return Outcome::kContinue;
}

// Runs of blanks inside a text become one space; leading and trailing blanks are dropped.
void XMLParser::AppendText(NodeState& state, char c)
{
    if (state.sawBlank && !mToken.empty())
        mToken.PushBack(' ');
    state.sawBlank = false;
    mToken.PushBack(c);
}

void XMLParser::AppendInTag(NodeState& state, char c, bool quoted)
{
    if (state.type != XMLElement::kStartTag || !state.inAttributes) {
        mToken.PushBack(c);
    } else if (state.afterEquals) {
        mAttrValue.PushBack(c);
        state.valueEndsQuoted = quoted;
    } else {
        if (mAttrName.empty()) {
            mAttrLine = mLine;
            mAttrColumn = mColumn;
        }
        mAttrName.PushBack(c);
    }
}

// After a blank, a new attribute begins when the current one can take nothing more: it
// has a name but no "=", or its value is non-empty or closed by a quote.
void XMLParser::BeginNextAttributeIfDone(XMLElement& element, NodeState& state, char c)
{
    if (!state.sawBlank)
        return;
    state.sawBlank = false;
    const bool nameOnly = !state.afterEquals && c != '=' && !mAttrName.empty();
    const bool valueDone = state.afterEquals && (!mAttrValue.empty() || state.quoteClosed);
    if (nameOnly || valueDone)
        StoreAttribute(element, state);
}

bool XMLParser::StoreAttribute(XMLElement& element, NodeState& state)
{
    bool stored = true;
    if (!mAttrName.empty()) {
        const nstd::string name = DecodeXmlEntities(mAttrName);
        // A name given twice is a fault: which value the author meant cannot be told.
        if (element.mAttributes.Find(name.c_str()))
            return Fail("Duplicate Attribute", tesk::xml::DuplicateAttribute(name.str()), mAttrLine, mAttrColumn);
        stored = element.mAttributes.Set(name, DecodeXmlEntities(mAttrValue));
    }
    mAttrName.clear();
    mAttrValue.clear();
    state.afterEquals = false;
    state.quoteClosed = false;
    state.valueEndsQuoted = false;
    if (!stored)
        Fail("Too Many Attributes");
    return stored;
}

XMLParser::Outcome XMLParser::FinishStartTag(XMLElement& element, NodeState& state)
{
    bool selfClosing = false;
    if (state.inAttributes) {
        if (!state.afterEquals && nstd::EqualsCStr(mAttrName, "/")) {
            mAttrName.clear();
            selfClosing = true;
        } else if (state.afterEquals && !state.valueEndsQuoted && EndsWithSlash(mAttrValue)) {
            // A quoted value keeps its "/": <a href="x/"> is not an empty-element tag.
            DropLastChar(mAttrValue);
            selfClosing = true;
        }
        if (!StoreAttribute(element, state))
            return Outcome::kError;
    }
    if (!selfClosing && mAttrName.empty() && EndsWithSlash(mToken)) {
        DropLastChar(mToken);
        selfClosing = true;
    }
    // Every node carries its section path, so each level costs all the levels above it.
    if (!selfClosing && ++mDepth > kMaxNesting) {
        Fail("Elements Nested Too Deeply");
        return Outcome::kError;
    }
    element.mType = XMLElement::kStartTag;
    element.mValue = DecodeXmlEntities(mToken);
    mRootSeen = true;
    if (!mSection.empty())
        mSection.PushBack('/');
    mSection.Append(element.mValue);
    mPendingEnd = selfClosing;
    return Outcome::kNode;
}

XMLParser::Outcome XMLParser::FinishEndTag(XMLElement& element)
{
    if (mSection.empty()) {
        Fail("Unexpected End");
        return Outcome::kError;
    }
    element.mValue = DecodeXmlEntities(mToken);
    const nstd::string last = LastSection();
    if (element.mValue != last) {
        Fail("End '" + element.mValue + "' Doesn't Match Start '" + last + "'");
        return Outcome::kError;
    }
    CloseLastSection(element);
    return Outcome::kNode;
}

XMLParser::Outcome XMLParser::SkipInstruction(XMLElement& element)
{
    int previous = 0;
    for (;;) {
        const int c = ReadChar();
        if (c < 0) {
            Fail("Unexpected end of file in istruction");
            return Outcome::kError;
        }
        if (previous == '?' && c == '>')
            break;
        previous = c;
    }
    element.mType = XMLElement::kInstruction;
    element.mValue.clear();
    return mReturnInstructions ? Outcome::kNode : Outcome::kSkipped;
}

XMLParser::Outcome XMLParser::SkipComment(XMLElement& element)
{
    int dashes = 0;
    for (;;) {
        const int c = ReadChar();
        if (c < 0) {
            Fail("Unexpected end of file in comments", tesk::xml::kUnclosedComment, mNodeLine, mNodeColumn);
            return Outcome::kError;
        }
        if (c == '>' && dashes >= 2)
            break;
        dashes = c == '-' ? dashes + 1 : 0;
    }
    element.mType = XMLElement::kComment;
    element.mValue.clear();
    return mReturnComments ? Outcome::kNode : Outcome::kSkipped;
}

} // namespace Fendle
