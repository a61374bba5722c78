// The framework's small XML pull parser: tags, attributes, text, comments and instructions, one
// token of the shared tokenizer at a time.
#include "tesk/_fendle/XMLParser.h"

#include "tesk/core/ContentElements.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/XmlFaults.h"

#include <algorithm>
#include <cstring>

namespace Fendle {

namespace {

using tesk::xml::Fault;
using tesk::xml::Tokenizer;

// Files are read from the pak interface in blocks of this size (the first one smaller: most
// content files are).
constexpr size_t kFirstBlock = 16384;

nstd::string FromView(std::string_view text) { return nstd::string(text.data(), text.size()); }

} // namespace

nstd::string DecodeXmlEntities(const nstd::string& text)
{
    // Text without "&" has nothing to decode and skips the round trip through std::string.
    if (text.find('&') == nstd::string::npos)
        return text;
    std::string decoded;
    tesk::xml::DecodeText(text.data(), text.size(), false, decoded);
    return FromView(decoded);
}

XMLParser::XMLParser() = default;

// Destroying the parser can still report: the unread rest is read and the kept unasked attributes
// are told.
XMLParser::~XMLParser() { CloseFile(); }

// What the caller left unread is read now, so that every fault of the file is told.
void XMLParser::CloseFile()
{
    // Skipped once a report went out, the parse failed or the end was reached. The loop leaves on
    // kStopped as well as kEnd, since a stopping fault means the end never comes.
    if (mTokens && !mReported && !mFailed && !mEnded) {
        Tokenizer::Token token;
        Tokenizer::Kind kind;
        do
            kind = mTokens->Next(token);
        while (kind != Tokenizer::kEnd && kind != Tokenizer::kStopped);
    }
    if (mTokens)
        ReportPending();
    // Comes after ReportPending, which may set mReported and so silence this, and before the
    // reset, because HasFaults asks the tokenizer for its result.
    TellUnasked();
    // The tokenizer goes before the bytes it was built on.
    mTokens.reset();
    mData.reset();
}

// The texts callers have always seen for the faults that have one.
nstd::string XMLParser::StopText() const
{
    switch (mTokens->StopFault()) {
    case Fault::kNoElement: return "No Element Found";
    case Fault::kTextBeforeRoot: return "Text Before Root Element";
    case Fault::kDuplicateAttribute: return "Duplicate Attribute";
    case Fault::kTooManyAttributes: return "Too Many Attributes";
    case Fault::kTooDeep: return "Elements Nested Too Deeply";
    case Fault::kUnclosedComment: return "Unexpected end of file in comments";
    case Fault::kUnclosedInstruction: return "Unexpected end of file in istruction";
    case Fault::kEndTagWithoutStart: return "Unexpected End";
    case Fault::kEndTagMismatch:
        // For "<a></b>" this gives: End 'b' Doesn't Match Start 'a'.
        return "End '" + FromView(mTokens->StopName()) + "' Doesn't Match Start '" + FromView(mTokens->StopOpenName()) +
               "'";
    case Fault::kBadInTag: return mTokens->StopOpenName() == "<" ? "Unexpected '<'" : "Illegal Character";
    case Fault::kUnclosedElement:
    case Fault::kUnclosedTag:
    case Fault::kUnclosedValue:
    case Fault::kUnclosedCData:
    case Fault::kUnclosedDoctype: return "Unexpected End of File";
    default: return "Illegal Character";
    }
}

bool XMLParser::Fail(const nstd::string& text)
{
    // The first failure keeps its text and place; a later call changes neither and only returns
    // false.
    if (!mFailed) {
        mError = text;
        // A file that does not open is its caller's to tell; a damaged one is ours.
        if (mTokens) {
            Locate();
            ReportPending();
        }
    }
    mFailed = true;
    return false;
}

void XMLParser::Locate()
{
    const tesk::xml::Place place = mTokens->Current();
    mLine = place.line;
    mColumn = place.column;
}

void XMLParser::Locate(const char* at)
{
    const tesk::xml::Place place = mTokens->PlaceOf(at);
    mLine = place.line;
    mColumn = place.column;
}

void XMLParser::ReportFault(const nstd::string& what)
{
    if (mReported)
        return;
    mReported = true;
    // Columns count from 1 wherever the fault stands.
    const tesk::xml::Place place{mLine, mColumn > 0 ? mColumn : 1};
    // A fault read past earlier has to share this report, because mReported now keeps
    // ReportPending from telling it. A past line of 0 means there was none.
    const tesk::xml::Outcome found = mTokens ? mTokens->Result() : tesk::xml::Outcome();
    const std::string text =
        found.past.line ? tesk::xml::Report(mFileName.c_str(), found.past, found.pastWhat, place, what.str())
                        : tesk::xml::Report(mFileName.c_str(), place, what.str());
    tesk::ReportContentError(text.c_str());
}

void XMLParser::KeepUnasked(const XMLElement& element)
{
    // Has to run before the element is passed to NextElement again, which clears the attributes
    // and their asked marks. The names are copied, so the entry outlives the element, and
    // kMostUnreadKept bounds how many are held.
    const XMLElement::AttributeList& attributes = element.GetAttributes();
    for (int i = 0; i < attributes.Size(); ++i)
        if (!attributes.Asked(i) && mUnasked.size() < tesk::kMostUnreadKept)
            mUnasked.push_back({element.Line(), std::string(attributes.At(i).name.c_str(), attributes.At(i).name.size()),
                                std::string(element.GetValue().c_str(), element.GetValue().size()),
                                attributes.AskedNames()});
}

void XMLParser::TellUnasked()
{
    // In a faulty file the entries are dropped untold. The list is emptied either way, so a second
    // call tells nothing twice.
    if (!HasFaults())
        for (const Unasked& unasked : mUnasked)
            tesk::ReportAttributeNotRead(mFileName.c_str(), unasked.line, unasked.name, unasked.element, unasked.asked);
    mUnasked.clear();
}

void XMLParser::ReportPending()
{
    if (mReported || !mTokens)
        return;
    const std::string text = mTokens->Result().Report(mFileName.c_str());
    // Returns without setting mReported, so a fault met later in the same opening can still be
    // reported.
    if (text.empty())
        return;
    mReported = true;
    tesk::ReportContentError(text.c_str());
}

bool XMLParser::OpenFile(const tesk::vfs::Path& path)
{
    // Must come first: the reports of the previous file use mFileName and the flags that are reset
    // below.
    CloseFile();
    mSection.clear();
    mError.clear();
    mFailed = false;
    mFileName = path;
    mLine = mColumn = 0;
    mReported = false;
    mEnded = false;
    mPendingEnd = false;
    PakFile* file = PakFOpen(path, "r");
    // CloseFile left mTokens null, so Fail only keeps the text and reports nothing, and
    // NextElement returns false from here on.
    if (!file)
        return Fail(nstd::string("Unable to open file ") + path.c_str());
    // The whole file, up to one byte past the largest one read.
    size_t size = 0, capacity = kFirstBlock;
    // The extra byte tells a file of exactly the largest size from a larger one without reading
    // the rest of it.
    const size_t most = tesk::xml::kMaxDocumentBytes + 1;
    std::unique_ptr<char[]> data(new char[capacity + tesk::xml::kPadding]);
    for (;;) {
        if (size == capacity) {
            if (capacity == most)
                break;
            // Capacity goes 16384, 32768, 65536 and so on, cut to most at the last step. Each
            // buffer is allocated with kPadding bytes beyond its capacity, which the memset after
            // the loop relies on.
            capacity = std::min(capacity * 2, most);
            std::unique_ptr<char[]> grown(new char[capacity + tesk::xml::kPadding]);
            std::memcpy(grown.get(), data.get(), size);
            data = std::move(grown);
        }
        const size_t got = PakFRead(data.get() + size, 1, capacity - size, file);
        // Zero ends the reading. A count above the room asked for ends it too, since adding it
        // would push size past the buffer.
        if (got == 0 || got > capacity - size)
            break;
        size += got;
    }
    PakFClose(file);
    // new char[] leaves the bytes unset, so the padding after the text is zeroed before the
    // tokenizer sees it.
    std::memset(data.get() + size, 0, tesk::xml::kPadding);
    mData = std::move(data);
    mTokens = std::make_unique<Tokenizer>(mData.get(), size, XMLElement::AttributeList::kCapacity);
    // From here on the file is there: what is wrong with it is reported.
    mLine = mColumn = 1;
    if (size <= 4) {
        // Blanks alone hold no element; anything else is too small.
        Tokenizer::Token token;
        mTokens->Next(token);
        return Fail(nstd::string("File too small - invalid xml") + path.c_str());
    }
    if (mTokens->StopFault() == Fault::kUtf16) {
        const auto* b = reinterpret_cast<const unsigned char*>(mData.get());
        // A big-endian file starts with 0xFE from its byte order mark, or with 0 as the high byte
        // of an ASCII character: "<" is 00 3C there and 3C 00 in little-endian.
        return Fail(b[0] == 0xFE || b[0] == 0 ? "UTF-16BE not supported" : "UTF-16LE not supported");
    }
    if (mTokens->StopFault() == Fault::kTooLarge)
        return Fail(nstd::string("File too large - invalid xml") + path.c_str());
    // No node has been read yet, so the column goes back to 0; ReportFault raises it to 1 if it is
    // called this early.
    mColumn = 0;
    return true;
}

nstd::string XMLParser::LastSection() const
{
    const size_t slash = mSection.RFind('/');
    // "a/b/c" gives "c"; a path without a slash is the root's name itself.
    return slash == nstd::string::npos ? mSection : mSection.SubString(slash + 1);
}

void XMLParser::CloseLastSection(XMLElement& element)
{
    element.mType = XMLElement::kEndTag;
    const size_t slash = mSection.RFind('/');
    // Cuts the innermost name with its slash: "a/b" becomes "a", and "a" becomes empty.
    mSection.Resize(slash == nstd::string::npos ? 0 : slash);
}

bool XMLParser::NextElement(XMLElement& element)
{
    for (;;) {
        // Type and attributes are reset ahead of the returns below, so after false the element is
        // kNone without attributes, while its value and section keep what they held.
        element.mType = XMLElement::kNone;
        element.mAttributes.Clear();
        if (mFailed || mEnded || !mTokens)
            return false;
        // The second half of a self-closing tag: "<b/>" comes out as a start tag and, on the next
        // call, as this end tag, made without reading a token. The parser's line and column stay
        // at the start tag.
        if (mPendingEnd) {
            mPendingEnd = false;
            element.mValue = LastSection();
            CloseLastSection(element);
            return true;
        }
        // Copied before the switch changes mSection. In "<a><b></b></a>" the start tag b carries
        // "a", while its end tag still carries "a/b".
        element.mSection = mSection;
        Tokenizer::Token token;
        const Tokenizer::Kind kind = mTokens->Next(token);
        switch (kind) {
        case Tokenizer::kStartTag:
            element.mType = XMLElement::kStartTag;
            element.mValue = FromView(token.name.View());
            for (const tesk::xml::TokenAttribute& attribute : mTokens->Attributes()) {
                // Only values flagged as holding entities are decoded; the others are copied as
                // they stand. mScratch is a member so that its buffer is reused from one value to
                // the next.
                if (attribute.entities)
                    tesk::xml::DecodeText(attribute.value.data, attribute.value.size, false, mScratch);
                else
                    mScratch.assign(attribute.value.View());
                // The tokenizer refuses a name given twice and more attributes than fit.
                element.mAttributes.Set(FromView(attribute.name.View()), FromView(mScratch));
            }
            // The root gets no leading slash: the path is "a", then "a/b".
            if (!mSection.empty())
                mSection.PushBack('/');
            mSection.Append(element.mValue);
            // The name was appended for a self-closing tag too; the end tag made by the next call
            // takes it off again.
            mPendingEnd = token.selfClosing;
            // Placed where it opens, as the XML reader places its element: a tag that spans
            // lines stands at its first.
            Locate(token.name.data - 1);
            // The element keeps its own copy, because the parser's line moves on with the
            // following nodes and KeepUnasked needs the tag's.
            element.mLine = mLine;
            if (tesk::ReadLogOpen())
                element.mFile = mFileName.c_str();
            return true;
        case Tokenizer::kEndTag:
            element.mValue = FromView(token.name.View());
            CloseLastSection(element);
            Locate();
            return true;
        case Tokenizer::kText:
        case Tokenizer::kCData:
            element.mType = XMLElement::kText;
            // CDATA is taken as written, so "&amp;" inside it stays five characters, while in
            // ordinary text it becomes "&".
            if (kind == Tokenizer::kText && !token.plain) {
                tesk::xml::DecodeText(token.text.data, token.text.size, true, mScratch);
                element.mValue = FromView(mScratch);
            } else {
                element.mValue = FromView(token.text.View());
            }
            Locate();
            return true;
        case Tokenizer::kComment:
        case Tokenizer::kInstruction: {
            const bool comment = kind == Tokenizer::kComment;
            // The continue belongs to the outer loop: the element is reset and the next token
            // read, so the caller never sees the skipped node.
            if (!(comment ? mReturnComments : mReturnInstructions))
                continue;
            element.mType = comment ? XMLElement::kComment : XMLElement::kInstruction;
            element.mValue.clear();
            Locate();
            return true;
        }
        case Tokenizer::kEnd:
            // Later calls now return false at the top, and CloseFile has nothing left to read.
            // Faults that were read past are reported here.
            mEnded = true;
            Locate();
            ReportPending();
            return false;
        // Fail sets mFailed, so each later call returns false without touching the tokenizer.
        case Tokenizer::kStopped: return Fail(StopText());
        }
    }
}

} // namespace Fendle
