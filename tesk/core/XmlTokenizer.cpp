// The XML tokenizer both parsers read with.
#include "tesk/core/XmlTokenizer.h"

#include "tesk/core/utf8.h"

#include <algorithm>
#include <cstring>

namespace tesk::xml {

namespace {

// Blanks as the C library's isspace gives them in the "C" locale.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Bytes from 127 up count as letters, so names in other scripts pass without being decoded;
// whether they are sound UTF-8 is tested later, in Result.
inline bool IsNameStart(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 127 || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || c == '_';
}
inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':'; }

// Past the name at p (p itself when none starts there); never past end.
const char* NameEnd(const char* p, const char* end)
{
    if (p >= end || !IsNameStart(*p))
        return p;
    while (p < end && IsNameChar(*p))
        ++p;
    return p;
}

const char* SkipBlanks(const char* p, const char* end)
{
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// The first occurrence of what in [p, end); null when there is none.
const char* Find(const char* p, const char* end, std::string_view what)
{
    // An empty range is answered before its length is formed, so the subtraction below cannot go
    // negative.
    if (p >= end)
        return nullptr;
    const std::string_view text(p, size_t(end - p));
    const size_t at = text.find(what);
    return at == std::string_view::npos ? nullptr : p + at;
}

const char* FindByte(const char* p, const char* end, char c)
{
    return p < end ? static_cast<const char*>(std::memchr(p, c, size_t(end - p))) : nullptr;
}

bool StartsWith(const char* p, const char* end, std::string_view prefix)
{
    // p must not lie past end: a negative distance would turn into a huge size and let memcmp read
    // outside the document.
    return size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// A value that runs without quotes stops at these.
bool EndsUnquoted(const char* p, const char* end)
{
    // A '/' ends the value only as part of "/>", so path=a/b/> yields "a/b". A quote or '=' ends
    // it too, and StartTag then stops on that character as misplaced. p must be before end.
    const char c = *p;
    return IsBlank(c) || c == '>' || c == '<' || c == '"' || c == '\'' || c == '=' ||
           (c == '/' && p + 1 < end && p[1] == '>');
}

// The first byte in [p, end) that is no text: not part of a well-formed UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF included) or a control character
// other than white space. control tells which.
const char* FirstNotText(const char* p, const char* end, bool& control)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (u < stop) {
        const unsigned char b = *u;
        // Printable ASCII, the bulk of a document, is passed without looking at any sequence
        // shape.
        if (b >= 0x20 && b < 0x80) {
            ++u;
            continue;
        }
        if (b < 0x20) {
            if (!IsBlank(char(b))) {
                control = true;
                return reinterpret_cast<const char*>(u);
            }
            ++u;
            continue;
        }
        tesk::Utf8Lead shape;
        // Cleared before each of the returns below, so the caller tells broken UTF-8 from a
        // control character.
        control = false;
        if (!tesk::Utf8LeadShape(b, shape))
            return reinterpret_cast<const char*>(u);
        const int length = shape.continuation + 1;
        // The lead byte narrows the range of the second byte, which is how overlong forms and
        // surrogates are caught: after E0 it must be at least A0. The length test comes first, so
        // a sequence cut off by end is refused without reading past it.
        if (stop - u < length || u[1] < shape.low || u[1] > shape.high)
            return reinterpret_cast<const char*>(u);
        for (int i = 2; i < length; ++i)
            if ((u[i] & 0xC0) != 0x80)
                return reinterpret_cast<const char*>(u);
        u += length;
    }
    return nullptr;
}

} // namespace

// Decodes the entity at p, which must be a '&', into out, which needs room for four bytes. Returns
// the bytes taken from the document, or 0 when the text is to be read as written; length is
// meaningful only when the result is not 0.
size_t EntityAt(const char* p, const char* end, char* out, int& length)
{
    length = 0;
    if (end - p > 2 && p[1] == '#') {
        const bool hex = p[2] == 'x';
        const char* q = p + (hex ? 3 : 2);
        const char* first = q;
        uint32_t code = 0;
        // Eight digits reach past every character.
        for (; q < end && q - first < 8; ++q) {
            const char c = *q;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                digit = (c | 0x20) - 'a' + 10;
            else
                break;
            // Eight hexadecimal digits just fill 32 bits, so the sum cannot overflow. A ninth
            // digit stands where the ';' is expected and makes the reference fail below.
            code = code * (hex ? 16 : 10) + uint32_t(digit);
        }
        // "&#;" has no digits and "&#0;" would bring a NUL into the text, so both are refused.
        // "&#x41;" passes with code 0x41 and takes 6 bytes.
        if (q == first || q >= end || *q != ';' || code == 0)
            return 0;
        length = tesk::Utf8EncodeChar(code, out);
        return length > 0 ? size_t(q + 1 - p) : 0;
    }
    char named = 0;
    const size_t size = NamedEntity(std::string_view(p, size_t(end - p)), named);
    if (size) {
        out[0] = named;
        length = 1;
    }
    return size;
}

// Expands entities and, with condense, turns each run of blanks into one and drops those at both
// ends: "  a \n b " becomes "a b". Blanks that come from entities are kept, so "a&nbsp; b" gets
// two. Earlier contents of out are lost.
void DecodeText(const char* p, size_t size, bool condense, std::string& out)
{
    out.clear();
    const char* end = p + size;
    bool pendingBlank = false;
    while (p < end) {
        const char* run = p;
        // A run of bytes that read as themselves.
        while (p < end && *p != '&' && !(condense && IsBlank(*p)))
            ++p;
        if (p != run) {
            // A blank is written only once something follows it, which is what drops trailing
            // blanks.
            if (pendingBlank)
                out.push_back(' ');
            pendingBlank = false;
            out.append(run, size_t(p - run));
        }
        if (p == end)
            break;
        if (*p != '&') {
            // While out is still empty the blank is a leading one and is forgotten.
            pendingBlank = !out.empty() || pendingBlank;
            ++p;
            continue;
        }
        if (pendingBlank)
            out.push_back(' ');
        pendingBlank = false;
        char bytes[4];
        int length = 0;
        if (const size_t taken = EntityAt(p, end, bytes, length)) {
            out.append(bytes, size_t(length));
            p += taken;
        } else {
            // Only the '&' is copied; what follows it is then read as ordinary text.
            out.push_back('&');
            ++p;
        }
    }
}

std::string Outcome::Report(std::string_view file) const
{
    if (past.line && Stopped())
        return tesk::xml::Report(file, past, pastWhat, stop, stopWhat);
    if (past.line)
        return tesk::xml::Report(file, past, pastWhat);
    if (Stopped())
        return tesk::xml::Report(file, stop, stopWhat);
    return {};
}

// The bytes are not copied: tokens, names and values point into them, so data must outlive the
// tokenizer and its tokens. The end is set before any check, because Stop clamps to it.
Tokenizer::Tokenizer(const char* data, size_t size, int maxAttributes)
    : mData(data), mText(data), mEnd(data), mPos(data), mMaxAttributes(std::max(1, maxAttributes))
{
    const size_t kept = std::min(size, kMaxDocumentBytes);
    const char* nul = static_cast<const char*>(std::memchr(data, 0, kept));
    mEnd = nul ? nul : data + kept;
    mPlaceAt = mData;
    mLineAt = mData;
    mCheckedTo = mData;
    mReadTo = mData;
    mLastEnd = mData;
    if (size > kMaxDocumentBytes) {
        Stop(Fault::kTooLarge, data);
        return;
    }
    // Blank files pass this test, an empty one included, and are told by Next as holding no
    // element.
    if (size <= 4) {
        const bool blank = std::all_of(data, data + size, [](char c) { return IsBlank(c); });
        if (!blank) {
            Stop(Fault::kTooSmall, data);
            return;
        }
    }
    // UTF-16 text is full of zero bytes. This check comes before mNul is set, so such a file is
    // reported for its encoding and not for a NUL byte.
    if (LooksLikeUtf16(data, size)) {
        Stop(Fault::kUtf16, data);
        return;
    }
    // Reading starts after the byte order mark, while mData keeps the true start for counting
    // places.
    if (StartsWith(data, mEnd, "\xEF\xBB\xBF"))
        mText = mPos = data + 3;
    mNul = nul;
}

Tokenizer::Kind Tokenizer::Stop(Fault fault, const char* at, std::string_view name, std::string_view openName)
{
    // The first fault is kept; a later call only repeats the stopped state.
    if (mStop == Fault::kNone) {
        mStop = fault;
        mStopAt = at;
        mStopName = name;
        mStopOpenName = openName;
        // Marks how far the document was read, the furthest of the position, the last token's end
        // and the fault itself. Result checks bytes up to here and no further.
        mReadTo = std::max(mPos, mLastEnd);
        mReadTo = std::min(std::max(mReadTo, at), mEnd);
    }
    mDone = true;
    mLast = kStopped;
    return kStopped;
}

Tokenizer::Kind Tokenizer::RanOut(Fault fault, const char* at, std::string_view inside, std::string_view name)
{
    // When a NUL byte cut the document short, it is the cause of whatever was left open, so it is
    // blamed at its own place. What it stands inside travels in the argument that otherwise names
    // the open element.
    if (mNul)
        return Stop(Fault::kNulInside, mNul, name, inside);
    return Stop(fault, at, name);
}

void Tokenizer::Past(Fault fault, const char* at, std::string what)
{
    // The earliest place wins, not the first one told, because Result looks for bad bytes only
    // after tokens have been read. At equal places the first stays.
    if (mPast == Fault::kNone || at < mPastAt) {
        mPast = fault;
        mPastAt = at;
        mPastWhat = std::move(what);
    }
}

// Entities that are none are told (the first one).
void Tokenizer::CheckEntities(const char* p, const char* end)
{
    while ((p = FindByte(p, end, '&')) != nullptr) {
        // Past would turn down anything behind the fault it holds, so looking further is useless.
        if (mPast != Fault::kNone && p > mPastAt)
            return;
        char bytes[4];
        int length = 0;
        const size_t taken = EntityAt(p, end, bytes, length);
        if (!taken) {
            Past(Fault::kUnknownEntity, p, UnknownEntity(std::string_view(p, size_t(end - p))));
            return;
        }
        p += taken;
    }
}

Tokenizer::Kind Tokenizer::Next(Token& token)
{
    // After the end or a stop, each further call gives the same kind again.
    if (mDone)
        return token.kind = mLast;
    // Goes round again only after a document type or a stray '<', which yield no token; Markup has
    // then moved mPos forward.
    for (;;) {
        const char* p = mPos;
        // No element is open, so this is before the root or after it. Blanks, comments,
        // instructions and tags are accepted here, but text and CDATA are not: before the root
        // they stop the reading, after it they end it.
        if (mOpen.empty()) {
            p = SkipBlanks(p, mEnd);
            if (p == mEnd) {
                mPos = p;
                if (!mRootSeen)
                    return token.kind = Stop(Fault::kNoElement, p);
                mDone = true;
                mReadTo = mEnd;
                return token.kind = mLast = kEnd;
            }
            if (*p != '<' || StartsWith(p, mEnd, "<![CDATA[")) {
                if (!mRootSeen)
                    return token.kind = Stop(Fault::kTextBeforeRoot, p);
                Past(Fault::kTextAfterRoot, p, kTextAfterRoot);
                mPos = p;
                mDone = true;
                // The rest is not read, so its bytes must not be checked either.
                mReadTo = p;
                return token.kind = mLast = kEnd;
            }
        } else {
            // Blanks between tags give no token, and text starts at its first character that is
            // not blank.
            p = SkipBlanks(p, mEnd);
            if (p == mEnd) {
                mPos = p;
                // The innermost open element is named, at its start tag, since the end of the file
                // would not help to find it.
                const Open& open = mOpen.back();
                return token.kind = Stop(Fault::kUnclosedElement, open.at, open.name.View());
            }
            if (*p != '<') {
                mPos = p;
                return token.kind = Text(token, p);
            }
        }
        mPos = p;
        // The caller reuses the token, so flags of the previous one must not linger.
        token.selfClosing = false;
        token.plain = true;
        token.blank = false;
        Kind kind;
        if (p + 1 < mEnd && p[1] == '/')
            kind = EndTag(token, p);
        else if (p + 1 < mEnd && IsNameStart(p[1]))
            kind = StartTag(token, p);
        else if (!Markup(token, p, kind))
            continue;
        // After a stop the token's end may not be set, so the position stays. Text has returned
        // earlier and moved it itself.
        if (kind != kStopped) {
            mLastEnd = token.end;
            mPos = token.end;
        }
        return token.kind = kind;
    }
}

Tokenizer::Kind Tokenizer::Text(Token& token, const char* p)
{
    const char* lt = FindByte(p, mEnd, '<');
    const char* end = lt ? lt : mEnd;
    // Where the text ends, whether it reads as its bytes, and whether it is white space only.
    const char* last = p;
    bool plain = true, entities = false;
    bool previousBlank = false;
    for (const char* q = p; q < end; ++q) {
        const char c = *q;
        if (IsBlank(c)) {
            // A doubled blank or one other than ' ' means the text must be condensed before use.
            // Blanks after the last word count as well, so "a\n" is not plain although its trimmed
            // text is.
            if (previousBlank || c != ' ')
                plain = false;
            previousBlank = true;
            continue;
        }
        previousBlank = false;
        last = q + 1;
        if (c == '&')
            entities = true;
    }
    token.kind = kText;
    // Trailing blanks are cut off here: "a b \n<" gives the text "a b".
    token.text = {p, uint32_t(last - p)};
    token.plain = plain && !entities;
    token.blank = false;
    if (entities) {
        CheckEntities(p, last);
        std::string decoded;
        DecodeText(p, size_t(last - p), true, decoded);
        // Undecoded text starts with a character that is not blank, so only entities can make it
        // all white space, as "&nbsp;" alone does.
        token.blank = std::all_of(decoded.begin(), decoded.end(), [](char c) { return IsBlank(c); });
    }
    token.end = last;
    mLastEnd = last;
    // The position goes on to the '<', while mLastEnd stays at the last character of the text,
    // which Current reports.
    mPos = end;
    return kText;
}

// True means that kind holds the result, a stop included; false means that the markup was skipped
// and Next must read on.
bool Tokenizer::Markup(Token& token, const char* p, Kind& kind)
{
    struct Section {
        std::string_view open, close;
        Kind kind;
        Fault unclosed;
        std::string_view inside;
    };
    static const Section kSections[] = {
        {"<!--", "-->", kComment, Fault::kUnclosedComment, "comment"},
        {"<![CDATA[", "]]>", kCData, Fault::kUnclosedCData, "CDATA"},
        {"<?", "?>", kInstruction, Fault::kUnclosedInstruction, "instruction"},
    };
    for (const Section& section : kSections) {
        if (!StartsWith(p, mEnd, section.open))
            continue;
        // The close is searched for after the whole opening, so the dashes of "<!-->" do not serve
        // twice and that comment is still open.
        const char* body = p + section.open.size();
        const char* close = Find(body, mEnd, section.close);
        if (!close) {
            kind = RanOut(section.unclosed, p, section.inside);
            return true;
        }
        token.text = {body, uint32_t(close - body)};
        token.end = close + section.close.size();
        kind = section.kind;
        return true;
    }
    if (StartsWith(p, mEnd, "<!DOCTYPE")) {
        // Up to its ">", an internal subset in brackets included; nothing of it is read.
        int depth = 0;
        const char* q = p + 9;
        for (; q < mEnd; ++q) {
            // Inside brackets a '>' belongs to a declaration of the subset. A ']' with none open
            // is ignored, so the depth never drops below 0.
            if (*q == '[')
                ++depth;
            else if (*q == ']' && depth > 0)
                --depth;
            else if (*q == '>' && depth == 0)
                break;
        }
        if (q == mEnd) {
            kind = RanOut(Fault::kUnclosedDoctype, p, "doctype");
            return true;
        }
        mPos = q + 1;
        mLastEnd = mPos;
        return false;
    }
    // A "<" that opens nothing: skipped with what follows it up to the next ">" (taken) or
    // the next "<" (which is read).
    Past(Fault::kStrayMarkup, p, kStrayMarkup);
    // Starting one byte on guarantees progress, even for "<<".
    const char* q = p + 1;
    while (q < mEnd && *q != '>' && *q != '<')
        ++q;
    mPos = q < mEnd && *q == '>' ? q + 1 : q;
    mLastEnd = mPos;
    return false;
}

// Whether the tag has an attribute of that name already: the first few are compared one by
// one, past them a set of the names keeps the test cheap however many there are.
bool Tokenizer::Duplicate(std::string_view name)
{
    constexpr size_t kCompared = 16;
    if (mAttributes.size() < kCompared) {
        return std::any_of(mAttributes.begin(), mAttributes.end(),
                           [&](const TokenAttribute& other) { return other.name.View() == name; });
    }
    // The set stays empty until the 17th attribute and then takes in the first 16 at once, later
    // one name per call. Its size serves as the index of the next name to add, which holds because
    // names in mAttributes are distinct: each passed this test before it was added.
    if (mNames.size() < mAttributes.size()) {
        for (size_t i = mNames.size(); i < mAttributes.size(); ++i)
            mNames.insert(mAttributes[i].name.View());
    }
    return mNames.count(name) != 0;
}

Tokenizer::Kind Tokenizer::StartTag(Token& token, const char* p)
{
    const char* name = p + 1;
    const char* q = NameEnd(name, mEnd);
    token.kind = kStartTag;
    token.name = {name, uint32_t(q - name)};
    const std::string_view tagName = token.name.View();
    // The attributes belong to the latest start tag and are replaced by the next one.
    mAttributes.clear();
    mNames.clear();
    mRootSeen = true;
    for (;;) {
        q = SkipBlanks(q, mEnd);
        if (q == mEnd)
            return RanOut(Fault::kUnclosedTag, p, "tag", tagName);
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 < mEnd && q[1] == '>') {
                token.selfClosing = true;
                q += 2;
                break;
            }
            return Stop(Fault::kSlashInTag, q, tagName);
        }
        if (!IsNameStart(*q))
            return Stop(Fault::kBadInTag, q, tagName, std::string_view(q, 1));
        TokenAttribute attribute;
        const char* attributeAt = q;
        const char* nameEnd = NameEnd(q, mEnd);
        attribute.name = {q, uint32_t(nameEnd - q)};
        const std::string_view attributeName = attribute.name.View();
        // Tested before the attribute is added, or it would find itself.
        if (Duplicate(attributeName))
            return Stop(Fault::kDuplicateAttribute, attributeAt, attributeName);
        if (int(mAttributes.size()) == mMaxAttributes)
            return Stop(Fault::kTooManyAttributes, attributeAt, tagName);
        q = SkipBlanks(nameEnd, mEnd);
        if (q < mEnd && *q == '=') {
            const char* v = SkipBlanks(q + 1, mEnd);
            if (v == mEnd)
                return RanOut(Fault::kUnclosedTag, p, "tag", tagName);
            if (*v == '"' || *v == '\'') {
                // Only the same kind of quote closes the value, so '>' and the other quote may
                // stand in it. A '<' is allowed but told, as it hints at a missing quote.
                const char* close = FindByte(v + 1, mEnd, *v);
                if (!close)
                    return RanOut(Fault::kUnclosedValue, v, "value", attributeName);
                attribute.value = {v + 1, uint32_t(close - v - 1)};
                if (const char* angle = FindByte(v + 1, close, '<'))
                    Past(Fault::kAngleInValue, angle, kAngleInValue);
                q = close + 1;
            } else if (!EndsUnquoted(v, mEnd)) {
                Past(Fault::kUnquotedValue, v, UnquotedValue(attributeName));
                q = v;
                while (q < mEnd && !EndsUnquoted(q, mEnd))
                    ++q;
                attribute.value = {v, uint32_t(q - v)};
            } else {
                // Covers an '=' followed directly by the tag's end or another stopping character,
                // as in "a= >".
                Past(Fault::kNoValue, attributeAt, NoValue(attributeName));
                attribute.value = {v, 0};
                q = v;
            }
        } else {
            Past(Fault::kNoValue, attributeAt, NoValue(attributeName));
            // An empty value still points into the document, since the entity check below computes
            // its end from it.
            attribute.value = {nameEnd, 0};
            q = nameEnd;
        }
        const char* valueEnd = attribute.value.data + attribute.value.size;
        if (FindByte(attribute.value.data, valueEnd, '&')) {
            attribute.entities = true;
            CheckEntities(attribute.value.data, valueEnd);
        }
        mAttributes.push_back(attribute);
    }
    // A self-closing element is never opened, so no end tag is expected for it and it may stand
    // below the deepest level allowed.
    if (!token.selfClosing) {
        if (int(mOpen.size()) == kMaxNesting)
            return Stop(Fault::kTooDeep, p, tagName);
        // The tag's start is kept for the reports of an unclosed element or a wrong end tag.
        mOpen.push_back({token.name, p});
    }
    token.end = q;
    return kStartTag;
}

Tokenizer::Kind Tokenizer::EndTag(Token& token, const char* p)
{
    const char* name = p + 2;
    const char* q = NameEnd(name, mEnd);
    token.kind = kEndTag;
    token.name = {name, uint32_t(q - name)};
    // A NUL byte in the name, or right after it, leaves the tag's end unread.
    if (q == mEnd && mNul)
        return RanOut(Fault::kEndTagUnclosed, p, "end tag", token.name.View());
    if (q == name)
        return Stop(Fault::kEndTagWithoutName, p);
    if (mOpen.empty())
        return Stop(Fault::kEndTagWithoutStart, p, token.name.View());
    const Open& open = mOpen.back();
    // Sizes are compared first, so memcmp stays within both names; the comparison respects case.
    if (open.name.size != token.name.size || std::memcmp(open.name.data, name, open.name.size) != 0) {
        mStopOpenPlace = PlaceOf(open.at);
        return Stop(Fault::kEndTagMismatch, p, token.name.View(), open.name.View());
    }
    q = SkipBlanks(q, mEnd);
    if (q == mEnd)
        return RanOut(Fault::kEndTagUnclosed, p, "end tag", token.name.View());
    if (*q != '>')
        return Stop(Fault::kEndTagUnclosed, p, token.name.View());
    // The element is closed only after the whole end tag has proved sound.
    mOpen.pop_back();
    token.end = q + 1;
    return kEndTag;
}

Place Tokenizer::PlaceOf(const char* at)
{
    // Counting resumes from the last place asked for, so places in rising order cost one pass in
    // all; an earlier one starts again from the top.
    if (at < mPlaceAt) {
        mPlaceAt = mData;
        mPlaceLine = 1;
        mPlaceUsed = 0;
    }
    const char* p = mPlaceAt;
    int line = mPlaceLine, used = mPlaceUsed;
    // A byte order mark at the start takes no column.
    if (p == mData && mText != mData && at >= mText)
        p = mText;
    for (; p < at; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            // The "\r" of a "\r\n" has already counted the line. The byte before is read from the
            // document, so this holds even when counting resumes between the two.
            if (p == mData || p[-1] != '\r') {
                ++line;
                used = 0;
            }
        } else if (c == '\r') {
            ++line;
            used = 0;
        } else if (c == '\t') {
            // A tab moves to the next multiple of four: in "a\tb" one column is used, the tab
            // makes it 4, and "b" stands in column 5.
            used = (used / 4 + 1) * 4;
        } else if ((c & 0xC0) != 0x80) {
            ++used;
        }
    }
    mPlaceAt = p;
    mPlaceLine = line;
    mPlaceUsed = used;
    return {line, used + 1};
}

int Tokenizer::LineOf(const char* at)
{
    // The next "\r" or "\n" from, or the end of the document.
    const auto next = [this](const char* from, char c) {
        const void* found = from < mEnd ? std::memchr(from, c, size_t(mEnd - from)) : nullptr;
        return found ? static_cast<const char*>(found) : mEnd;
    };
    // A null mNextCr marks the first call. The marks are separate from those of PlaceOf, so
    // neither method makes the other start over.
    if (at < mLineAt || mNextCr == nullptr) {
        mLineAt = mData;
        mLine = 1;
        mNextCr = next(mData, '\r');
        mNextLf = next(mData, '\n');
    }
    // Every "\r" ends a line, and every "\n" but the one of a "\r\n". Each is found once, by
    // memchr, so that counting keeps far ahead of the tokenizer.
    int line = mLine;
    for (; mNextCr < at; mNextCr = next(mNextCr + 1, '\r'))
        ++line;
    // For "a\r\nb" the "\r" adds one line above and its "\n" adds none here.
    for (; mNextLf < at; mNextLf = next(mNextLf + 1, '\n'))
        line += int(mNextLf == mData || mNextLf[-1] != '\r');
    mLineAt = std::max(at, mLineAt);
    mLine = line;
    return line;
}

Place Tokenizer::Current()
{
    // A fault's place comes first, then the end of the document once all is read.
    if (mStop != Fault::kNone)
        return PlaceOf(mStopAt);
    if (mLast == kEnd && mDone)
        return PlaceOf(mEnd);
    // The last byte read: the lead of a multi-byte character takes its column.
    const char* last = mLastEnd > mData ? mLastEnd - 1 : mData;
    while (last > mData && (static_cast<unsigned char>(*last) & 0xC0) == 0x80)
        --last;
    return PlaceOf(last);
}

Outcome Tokenizer::Result()
{
    // Bytes that are no text before where reading stands.
    const char* readTo = mDone ? mReadTo : std::max(mLastEnd, mData);
    // Result may be called while reading goes on; mCheckedTo keeps bytes already examined from
    // being examined again.
    if (mCheckedTo < readTo) {
        const char* from = std::max(mCheckedTo, mText);
        // Only an earlier fault could replace the one kept, so the search ends at it.
        const char* to = mPast != Fault::kNone ? std::min(readTo, mPastAt) : readTo;
        bool control = false;
        if (from < to) {
            if (const char* bad = FirstNotText(from, to, control))
                Past(control ? Fault::kControlCharacter : Fault::kNotUtf8, bad, control ? kControlCharacter : kNotUtf8);
        }
        mCheckedTo = std::max(mCheckedTo, readTo);
    }
    // A NUL byte is met when reading reaches it.
    if (mNul && readTo >= mEnd && mStop != Fault::kNulInside)
        Past(Fault::kNulByte, mNul, kNulByte);
    Outcome outcome;
    if (mStop != Fault::kNone) {
        outcome.stop = PlaceOf(mStopAt);
        outcome.stopWhat = Stopped(StopWords(mStop, mStopName, mStopOpenName, mStopOpenPlace.line, mMaxAttributes));
    }
    // Only what was read before the fault: the place of an unclosed element lies before it.
    if (mPast != Fault::kNone) {
        outcome.past = PlaceOf(mPastAt);
        outcome.pastWhat = mPastWhat;
    }
    return outcome;
}

} // namespace tesk::xml
