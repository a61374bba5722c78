// The string library: format, strip, lstrip, rstrip, split and the regexp class.
#include "sqstdstring.h"

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "sqstdformat.h"
#include "sqstdrex.h"
#include "sqstdtext.h"
#include "sqstdstream.h"
#include "sqworkmeter.h"

namespace {

// The format arguments are the stack slots that follow the format string.
class StackArguments : public sqstd::FormatArguments {
public:
    StackArguments(HSQUIRRELVM v, SQInteger first) : v_(v), first_(first) {}

    sqstd::FormatArgType type(int64_t n) const override {
        SQInteger idx = first_ + n;
        if (idx > sq_gettop(v_)) return sqstd::FormatArgType::Missing;
        switch (sq_gettype(v_, idx)) {
        case OT_INTEGER: return sqstd::FormatArgType::Integer;
        case OT_FLOAT: return sqstd::FormatArgType::Float;
        case OT_STRING: return sqstd::FormatArgType::String;
        case OT_BOOL: return sqstd::FormatArgType::Bool;
        default: return sqstd::FormatArgType::Other;
        }
    }
    int64_t integer(int64_t n) const override {
        SQInteger i = 0;
        SQBool b = SQFalse;
        if (sq_gettype(v_, first_ + n) == OT_BOOL && SQ_SUCCEEDED(sq_getbool(v_, first_ + n, &b))) return b ? 1 : 0;
        sq_getinteger(v_, first_ + n, &i);
        return i;
    }
    double real(int64_t n) const override {
        SQFloat f = 0;
        sq_getfloat(v_, first_ + n, &f);
        return f;
    }
    std::string_view text(int64_t n) const override {
        const SQChar *s = nullptr;
        SQInteger size = 0;
        sq_getstringandsize(v_, first_ + n, &s, &size);
        return std::string_view(s, static_cast<size_t>(size));
    }

private:
    HSQUIRRELVM v_;
    SQInteger first_;
};

std::string_view stringArg(HSQUIRRELVM v, SQInteger idx) {
    const SQChar *s = nullptr;
    SQInteger size = 0;
    sq_getstringandsize(v, idx, &s, &size);
    return std::string_view(s, static_cast<size_t>(size));
}

void pushString(HSQUIRRELVM v, std::string_view s) { sq_pushstring(v, s.data(), static_cast<SQInteger>(s.size())); }

// The bytes a function compares in one block (memcmp).
// A compare in one block cannot be cut: its bytes are charged a part at a time before it.
bool chargeBulkBytes(HSQUIRRELVM v, size_t bytes) {
    return sqwork::InParts(v, bytes, SQ_WORK_BULK_BYTES_PER_TICK, [](size_t, size_t) { return true; });
}

// The work of the last search or match of a regular expression: what it did not charge as it
// went (false: the call stops).
bool chargeSteps(HSQUIRRELVM, SQRex *rex) { return sqstd::RexChargeRest(rex); }

// Formats the arguments from nformatstringidx on into out, charging the work as it goes.
SQRESULT formatCharged(HSQUIRRELVM v, SQInteger nformatstringidx, sqstd::CountedString &out) {
    sqwork::Meter meter(v);
    const char *error = nullptr;
    if (!sqstd::FormatText(stringArg(v, nformatstringidx), StackArguments(v, nformatstringidx + 1), out, error, &meter))
        return error ? sq_throwerror(v, error) : SQ_ERROR;
    return meter.Finish() ? SQ_OK : SQ_ERROR;
}

SQInteger string_format(HSQUIRRELVM v) {
    sqstd::CountedString out = sqstd::NewCountedString(v);
    if (SQ_FAILED(formatCharged(v, 2, out))) return SQ_ERROR;
    pushString(v, out);
    return 1;
}

// printf(format, ...): formats like format() and writes through the VM's print function.
SQInteger string_printf(HSQUIRRELVM v) {
    SQChar *dest = nullptr;
    SQInteger length = 0;
    if (SQ_FAILED(sqstd_format(v, 2, &length, &dest))) return SQ_ERROR;
    // The host's print function takes the text in one call, as print's: its bytes are charged
    // as print charges them, a part at a time before it (the host charges what it writes).
    if (!sqwork::InParts(v, static_cast<size_t>(length), SQ_WORK_BYTES_PER_TICK, [](size_t, size_t) { return true; }))
        return SQ_ERROR;
    if (SQPRINTFUNCTION print = sq_getprintfunc(v)) print(v, _SC("%s"), dest);
    return 0;
}

// escape(str): the text as a quoted literal would spell it. Printable characters stay, quotes
// and backslashes get a backslash, a zero byte is \0 and every other byte a \x escape of its
// value as a signed char.
// The spelling of each byte in an escaped text.
struct EscapeTable {
    unsigned char length[256];
    char text[256][10];
    EscapeTable() {
        static const char kDigits[] = "0123456789abcdef";
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            std::string spelled;
            if (c == '"' || c == '\'' || c == '\\') {
                spelled = std::string("\\") + c;
            } else if (c == 0) {
                spelled = "\\0";
            } else if (std::isprint(b)) {
                spelled = std::string(1, c);
            } else {
                // The byte as a signed char printed as an unsigned int in hex, two digits at least.
                spelled = std::string("\\x") + (b >= 0x80 ? "ffffff" : "") + kDigits[b >> 4] + kDigits[b & 15];
            }
            length[b] = static_cast<unsigned char>(spelled.size());
            std::memcpy(text[b], spelled.data(), spelled.size());
        }
    }
};

SQInteger string_escape(HSQUIRRELVM v) {
    static const EscapeTable kEscapes;
    std::string_view text = stringArg(v, 2);
    sqstd::CountedString out = sqstd::NewCountedString(v);
    // Every byte spelled one at a time, a part at a time (the bytes its spelling takes beyond
    // itself charged as made); a part's text is written into room for the longest spelling of
    // each of its bytes, then cut to what it took.
    sqwork::Meter meter(v);
    const bool done = sqwork::InParts(v, text.size(), SQ_WORK_BYTE_STEPS_PER_TICK, [&](size_t from, size_t to) {
        const size_t before = out.size();
        out.resize(before + (to - from) * sizeof kEscapes.text[0]);
        char *w = out.data() + before;
        for (size_t i = from; i < to; ++i) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            std::memcpy(w, kEscapes.text[b], sizeof kEscapes.text[0]);
            w += kEscapes.length[b];
        }
        out.resize(static_cast<size_t>(w - out.data()));
        return meter.Made(out.size() - before - (to - from));
    });
    if (!done || !meter.Finish()) return SQ_ERROR;
    pushString(v, out);
    return 1;
}

SQInteger string_startswith(HSQUIRRELVM v) {
    std::string_view text = stringArg(v, 2), prefix = stringArg(v, 3);
    if (!chargeBulkBytes(v, prefix.size())) return SQ_ERROR;
    sq_pushbool(v, text.substr(0, prefix.size()) == prefix ? SQTrue : SQFalse);
    return 1;
}

SQInteger string_endswith(HSQUIRRELVM v) {
    std::string_view text = stringArg(v, 2), suffix = stringArg(v, 3);
    if (!chargeBulkBytes(v, suffix.size())) return SQ_ERROR;
    sq_pushbool(v, text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix ? SQTrue : SQFalse);
    return 1;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text up to its first zero byte, as the C string functions would read it.
std::string_view cText(std::string_view s) { return s.substr(0, std::min(s.size(), s.find('\0'))); }

// Leading white space ends at the first non-space character or at a zero byte. The bytes
// read are charged as they are read (false: the call must stop).
bool leadingSpace(sqwork::Meter &meter, std::string_view s, size_t &i) {
    i = 0;
    for (;;) {
        const size_t part = std::min(s.size(), i + sqwork::PartOf(SQ_WORK_BYTE_STEPS_PER_TICK));
        const size_t from = i;
        while (i < part && s[i] != 0 && isSpace(s[i])) ++i;
        if (!meter.Bytes(i - from)) return false;
        if (i < part || i == s.size()) return true;
    }
}

bool stripRight(sqwork::Meter &meter, std::string_view &s) {
    for (;;) {
        const size_t stop = s.size() - std::min(s.size(), sqwork::PartOf(SQ_WORK_BYTE_STEPS_PER_TICK));
        const size_t from = s.size();
        while (s.size() > stop && isSpace(s.back())) s.remove_suffix(1);
        if (!meter.Bytes(from - s.size())) return false;
        if (s.size() > stop || s.empty()) return true;
    }
}

// The text is read from its ends as far as the white space goes; what is left is copied in one
// block when the text is made (charged there).
SQInteger string_strip(HSQUIRRELVM v) {
    std::string_view text = stringArg(v, 2);
    sqwork::Meter meter(v);
    size_t lead = 0;
    if (!leadingSpace(meter, text, lead)) return SQ_ERROR;
    text = text.substr(lead);
    if (!stripRight(meter, text) || !meter.Finish()) return SQ_ERROR;
    pushString(v, text);
    return 1;
}

// lstrip reads what follows the leading white space as a C string: it ends at a zero byte
// (found in one block).
SQInteger string_lstrip(HSQUIRRELVM v) {
    std::string_view text = stringArg(v, 2);
    sqwork::Meter meter(v);
    size_t lead = 0;
    if (!leadingSpace(meter, text, lead)) return SQ_ERROR;
    text = cText(text.substr(lead));
    if (!meter.Bulk(text.size()) || !meter.Finish()) return SQ_ERROR;
    pushString(v, text);
    return 1;
}

SQInteger string_rstrip(HSQUIRRELVM v) {
    std::string_view text = stringArg(v, 2);
    sqwork::Meter meter(v);
    if (!stripRight(meter, text) || !meter.Finish()) return SQ_ERROR;
    pushString(v, text);
    return 1;
}

// split(str, separators [, skipempty]): every separator character ends a piece.
SQInteger string_split(HSQUIRRELVM v) {
    // The text ends at its first zero byte; every byte of the separators counts.
    std::string_view text = stringArg(v, 2);
    std::string_view separators = stringArg(v, 3);
    if (separators.empty()) return sq_throwerror(v, "empty separators string");
    sqwork::Meter meter(v);
    // The end of the C string is found in one block; the separators are read once.
    text = cText(text);
    if (!meter.Bulk(text.size()) || !meter.Bytes(separators.size())) return SQ_ERROR;
    bool isSeparator[256] = {};
    for (char c : separators) isSeparator[static_cast<unsigned char>(c)] = true;
    SQBool skipEmpty = SQFalse;
    if (sq_gettop(v) > 3) sq_getbool(v, 4, &skipEmpty);
    sq_newarray(v, 0);
    size_t start = 0, read = 0;
    // Every byte read is charged, and every piece (a text made, or found already made, and
    // appended, as long as a native's call), as they go.
    // An empty piece between separators is kept unless skipempty, but the text after the last
    // separator only when it is not empty: "" gives [] and "a," gives ["a"].
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator[static_cast<unsigned char>(text[i])]) continue;
        if (i > start || (!skipEmpty && i < text.size())) {
            if (!meter.Bytes(i - read) || !meter.Ticks(SQ_WORK_TICKS_PER_NATIVE_CALL)) return SQ_ERROR;
            read = i;
            pushString(v, text.substr(start, i - start));
            sq_arrayappend(v, -2);
        }
        start = i + 1;
    }
    if (!meter.Bytes(text.size() - read) || !meter.Finish()) return SQ_ERROR;
    return 1;
}

const SQRegFunction kStringFunctions[] = {
    {_SC("format"), string_format, -2, _SC(".s")},
    {_SC("printf"), string_printf, -2, _SC(".s")},
    {_SC("escape"), string_escape, 2, _SC(".s")},
    {_SC("startswith"), string_startswith, 3, _SC(".ss")},
    {_SC("endswith"), string_endswith, 3, _SC(".ss")},
    {_SC("strip"), string_strip, 2, _SC(".s")},
    {_SC("lstrip"), string_lstrip, 2, _SC(".s")},
    {_SC("rstrip"), string_rstrip, 2, _SC(".s")},
    {_SC("split"), string_split, -3, _SC(".ssb")},
    {nullptr, nullptr, 0, nullptr},
};

const int kRegexpTypeTag = 4;

SQRESULT getRegexp(HSQUIRRELVM v, SQRex *&self) {
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &up, sqstd::TypeTag(kRegexpTypeTag), SQTrue)) || !up)
        return sq_throwerror(v, _SC("invalid type tag"));
    self = static_cast<SQRex *>(up);
    sqstd::RexChargeTo(self, v);
    return SQ_OK;
}

SQInteger regexp_release(SQUserPointer p, SQInteger) {
    sqstd_rex_free(static_cast<SQRex *>(p));
    return 1;
}

SQInteger regexp_constructor(HSQUIRRELVM v) {
    SQUserPointer old = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &old, sqstd::TypeTag(kRegexpTypeTag), SQFalse)))
        return sq_throwerror(v, _SC("invalid type tag"));
    if (old) return sq_throwerror(v, _SC("invalid regexp object"));
    const SQChar *pattern;
    sq_getstring(v, 2, &pattern);
    const SQChar *error = nullptr;
    SQRex *rex = sqstd::RexCompile(pattern, &error, sq_getmemoryaccount(v), v);
    if (!rex) return error ? sq_throwerror(v, error) : SQ_ERROR;
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, regexp_release);
    return 0;
}

// The text to search and the optional start index; false when the start lies outside the
// text, where nothing is found. The text searched ends at the first zero byte from the start.
bool searchArgs(HSQUIRRELVM v, std::string_view &text, SQInteger &start) {
    text = stringArg(v, 2);
    start = 0;
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
    if (start < 0 || start > static_cast<SQInteger>(text.size())) return false;
    text = text.substr(0, text.find('\0', static_cast<size_t>(start)));
    return true;
}

void pushRange(HSQUIRRELVM v, SQInteger begin, SQInteger end) {
    sq_newtable(v);
    sq_pushstring(v, _SC("begin"), -1);
    sq_pushinteger(v, begin);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, _SC("end"), -1);
    sq_pushinteger(v, end);
    sq_newslot(v, -3, SQFalse);
}

// A pattern whose match on this text would take the matcher past its bounds.
SQInteger gaveUp(HSQUIRRELVM v) { return sq_throwerror(v, _SC("the regular expression is too costly to match on this text")); }

SQInteger regexp_search(HSQUIRRELVM v) {
    SQRex *self = nullptr;
    std::string_view text;
    SQInteger start;
    if (SQ_FAILED(getRegexp(v, self))) return SQ_ERROR;
    if (!searchArgs(v, text, start)) return 0;
    const SQChar *begin, *end;
    const bool found = sqstd_rex_searchrange(self, text.data() + start, text.data() + text.size(), &begin, &end);
    if (!chargeSteps(v, self)) return SQ_ERROR;
    if (!found) return sqstd::RexGaveUp(self) ? gaveUp(v) : 0;
    pushRange(v, begin - text.data(), end - text.data());
    return 1;
}

// One {begin, end} table per sub-expression.
SQInteger regexp_capture(HSQUIRRELVM v) {
    SQRex *self = nullptr;
    std::string_view text;
    SQInteger start;
    if (SQ_FAILED(getRegexp(v, self))) return SQ_ERROR;
    if (!searchArgs(v, text, start)) return 0;
    const bool found = sqstd_rex_searchrange(self, text.data() + start, text.data() + text.size(), nullptr, nullptr);
    if (!chargeSteps(v, self)) return SQ_ERROR;
    if (!found) return sqstd::RexGaveUp(self) ? gaveUp(v) : 0;
    SQInteger count = sqstd_rex_getsubexpcount(self);
    sq_newarray(v, 0);
    for (SQInteger i = 0; i < count; ++i) {
        SQRexMatch m;
        sqstd_rex_getsubexp(self, i, &m);
        // A group that took no part or matched nothing reads as {0, 0}.
        SQInteger begin = m.begin && m.len > 0 ? m.begin - text.data() : 0;
        pushRange(v, begin, m.len > 0 ? begin + m.len : 0);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger regexp_match(HSQUIRRELVM v) {
    SQRex *self = nullptr;
    if (SQ_FAILED(getRegexp(v, self))) return SQ_ERROR;
    // The whole text up to its first zero byte must match.
    std::string_view text = stringArg(v, 2);
    const size_t scanned = text.size();
    text = text.substr(0, text.find('\0'));
    // Looking for its end reads the text in one block.
    if (SQ_FAILED(sq_chargework(v, static_cast<SQInteger>(scanned / SQ_WORK_BULK_BYTES_PER_TICK)))) return SQ_ERROR;
    const bool matched = sqstd::RexMatchRange(self, text.data(), text.data() + text.size());
    if (!chargeSteps(v, self)) return SQ_ERROR;
    if (sqstd::RexGaveUp(self)) return gaveUp(v);
    sq_pushbool(v, matched ? SQTrue : SQFalse);
    return 1;
}

SQInteger regexp_subexpcount(HSQUIRRELVM v) {
    SQRex *self = nullptr;
    if (SQ_FAILED(getRegexp(v, self))) return SQ_ERROR;
    sq_pushinteger(v, sqstd_rex_getsubexpcount(self));
    return 1;
}

SQInteger regexp__typeof(HSQUIRRELVM v) {
    sq_pushstring(v, _SC("regexp"), -1);
    return 1;
}

const SQRegFunction kRegexpMembers[] = {
    {_SC("constructor"), regexp_constructor, 2, _SC(".s")},
    {_SC("search"), regexp_search, -2, _SC("xsn")},
    {_SC("match"), regexp_match, 2, _SC("xs")},
    {_SC("capture"), regexp_capture, -2, _SC("xsn")},
    {_SC("subexpcount"), regexp_subexpcount, 1, _SC("x")},
    {_SC("_typeof"), regexp__typeof, 1, _SC("x")},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

extern "C" {

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output) {
    sqstd::CountedString out = sqstd::NewCountedString(v);
    if (SQ_FAILED(formatCharged(v, nformatstringidx, out))) return SQ_ERROR;
    // The text is copied in one block, charged a part at a time before it.
    if (!chargeBulkBytes(v, out.size())) return SQ_ERROR;
    SQChar *dest = sq_getscratchpad(v, static_cast<SQInteger>(out.size() + 1));
    std::memcpy(dest, out.c_str(), out.size() + 1);
    *outlen = static_cast<SQInteger>(out.size());
    *output = dest;
    return SQ_OK;
}

SQRESULT sqstd_pushstringf(HSQUIRRELVM v, const SQChar *fmt, ...) {
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    bool ok = sqstd::FormatText(text, fmt, ap);
    va_end(ap);
    if (!ok) return sq_throwerror(v, _SC("invalid format"));
    sq_pushstring(v, text.data(), static_cast<SQInteger>(text.size()));
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
    sq_pushstring(v, _SC("regexp"), -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, sqstd::TypeTag(kRegexpTypeTag));
    sqstd::RegisterFunctions(v, kRegexpMembers);
    sq_newslot(v, -3, SQFalse);
    sqstd::RegisterFunctions(v, kStringFunctions);
    return SQ_OK;
}

}  // extern "C"
