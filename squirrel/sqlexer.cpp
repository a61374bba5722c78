// Lexer: comments, numbers (decimal, hex, octal-free, char), strings (escaped and verbatim), operators.
#include "sqlexer.h"
#include "sqstate.h"
#include "sqvm.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// One table serves both directions: KeywordToken searches it by text to classify a word, and
// TokenText searches it by token to name a keyword in a message.
struct Keyword {
  const char *text;
  SQInteger token;
};
// A plain table: looked up once per identifier, and no hashing code of the C++ library is
// brought in (and into memory) for it.
const Keyword kKeywords[] = {
    {"while", TK_WHILE}, {"do", TK_DO}, {"if", TK_IF}, {"else", TK_ELSE}, {"break", TK_BREAK},
    {"continue", TK_CONTINUE}, {"return", TK_RETURN}, {"null", TK_NULL}, {"function", TK_FUNCTION},
    {"local", TK_LOCAL}, {"for", TK_FOR}, {"foreach", TK_FOREACH}, {"in", TK_IN}, {"typeof", TK_TYPEOF},
    {"base", TK_BASE}, {"delete", TK_DELETE}, {"try", TK_TRY}, {"catch", TK_CATCH}, {"throw", TK_THROW},
    {"clone", TK_CLONE}, {"yield", TK_YIELD}, {"resume", TK_RESUME}, {"switch", TK_SWITCH},
    {"case", TK_CASE}, {"default", TK_DEFAULT}, {"this", TK_THIS}, {"class", TK_CLASS},
    {"extends", TK_EXTENDS}, {"constructor", TK_CONSTRUCTOR}, {"instanceof", TK_INSTANCEOF},
    {"true", TK_TRUE}, {"false", TK_FALSE}, {"static", TK_STATIC}, {"enum", TK_ENUM}, {"const", TK_CONST},
    {"__LINE__", TK___LINE__}, {"__FILE__", TK___FILE__}, {"rawcall", TK_RAWCALL}};

// The length test turns away most long names before the scan, and the first-character test avoids
// a full comparison for most entries. The bounds come from the table ("do" has 2 characters,
// "constructor" 11), so a keyword outside them would need the bounds changed too, or it would lex
// as an identifier.
SQInteger KeywordToken(std::string_view word) {
  // Keywords are 2 to 11 characters long and start with a lower-case letter or '_'.
  if (word.size() < 2 || word.size() > 11) return TK_IDENTIFIER;
  for (const Keyword &k : kKeywords)
    if (k.text[0] == word[0] && word == k.text) return k.token;
  return TK_IDENTIFIER;
}
}  // namespace

// Reads one byte ahead, because LexToken expects _currdata to hold the first byte not yet used.
// _charged is still null here, so this first read is not counted. No token is ready until Lex is
// called.
SQLexer::SQLexer(SQSharedState *ss, SQLEXREADFUNC rg, SQUserPointer up)
    : _svalue(SQStateAllocator<char>(ss)), _readf(rg), _up(up), _ss(ss) {
  Next();
}

// Throws and never returns. Callers depend on that: the loops that report an unfinished comment or
// string at the end of input have no other way out there.
void SQLexer::Error(const char *fmt, ...) {
  // A compile error's text is cut at 255 characters, as 3.2 cuts it.
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  // The message is copied into the exception's std::string, so it outlives the stack buffer.
  throw SQCompileError{buf};
}

// The source bytes charged at a time: some 4,000 ticks' worth, so that a compile stops within
// some tens of microseconds of its budget, deadline or cancel.
static const SQInteger kChargedSource = 2048;

// The count is cleared before the charge, so the same bytes are never charged twice, even when the
// charge asks for a stop. With 5000 counted reads, Next pays at 2048 and at 4096, and the last 904
// are left for the closing call.
bool SQLexer::Pay() {
  const SQInteger n = _unpaid;
  _unpaid = 0;
  return !_charged || n == 0 || _charged->ChargeWork(n * SQ_WORK_TICKS_PER_SOURCE_BYTE);
}

// Moves the one-byte lookahead forward. Lines are not counted here: whoever consumes a '\n' must
// update _currentline.
void SQLexer::Next() {
  // The test for equality is enough because Pay resets the count to 0 each time it is reached. The
  // charge comes before the read, so a stopped compile asks the reader for nothing more.
  if (_charged && ++_unpaid == kChargedSource && !Pay()) throw SQCompileStopped{};
  SQInteger c = _readf(_up);
  // Zero and negative results both become 0, the end mark the scanning loops test for. A zero byte
  // in the source therefore ends the script as well.
  _currdata = c > 0 ? c : 0;
  _currentcolumn++;
}

// For a single-character token the result points into one static buffer, so it holds only until
// the next such call. Copy it before asking for another.
const char *SQLexer::TokenText(SQInteger tok) const {
  static char buf[8];
  if (tok > 0 && tok < 256) {
    buf[0] = (char)tok;
    buf[1] = 0;
    return buf;
  }
  switch (tok) {
    case TK_EOF: return "end of script";
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    case TK_EQ: return "==";
    case TK_NE: return "!=";
    case TK_LE: return "<=";
    case TK_GE: return ">=";
    case TK_AND: return "&&";
    case TK_OR: return "||";
    case TK_NEWSLOT: return "<-";
    case TK_DOUBLE_COLON: return "::";
    case TK_PLUSPLUS: return "++";
    case TK_MINUSMINUS: return "--";
    case TK_VARPARAMS: return "...";
    case TK_ATTR_OPEN: return "</";
    case TK_ATTR_CLOSE: return "/>";
    default: break;
  }
  // Keyword tokens have no case above; their spelling comes from the table.
  for (const Keyword &k : kKeywords)
    if (k.token == tok) return k.text;
  return "?";
}

void SQLexer::SkipBlockComment() {
  for (;;) {
    if (_currdata == 0) Error("missing \"*/\" in comment");
    if (_currdata == '*') {
      Next();
      if (_currdata == '/') {
        Next();
        return;
      }
      continue;
    }
    // A line break inside a comment counts the line but, unlike one between tokens, does
    // not end a statement, and the column runs on.
    if (_currdata == '\n') _currentline++;
    Next();
  }
}

#define RETURN_TOKEN(t) do { _token = (t); return _token; } while (0)
// Both branches return from the enclosing function, which is why the cases using this macro need
// no break.
#define SINGLE_OR(c2, t2, t1) \
  do { Next(); if (_currdata == (c2)) { Next(); RETURN_TOKEN(t2); } RETURN_TOKEN(t1); } while (0)

SQInteger SQLexer::Lex() {
  // Saved first, because the RETURN_TOKEN uses inside LexToken overwrite _token.
  const SQInteger last = _token;
  _token = LexToken();
  // Must follow LexToken, which works out _prevnewline for the token just read.
  _prevtoken = _prevnewline ? '\n' : last;
  return _token;
}

SQInteger SQLexer::LexToken() {
  _prevnewline = false;
  // Taken before blanks and line breaks are skipped, while _currentline is still the line where
  // the previous token ended.
  _lasttokenline = _currentline;
  for (;;) {
    // Set again on each pass, so that skipped blanks and comments do not count as part of the
    // token's position.
    _tokenline = _currentline;
    _tokencolumn = _currentcolumn;
    switch (_currdata) {
      case 0: RETURN_TOKEN(TK_EOF);
      case '\n':
        _currentline++;
        // The Next below raises this to 1, the column of the first character on a new line.
        _currentcolumn = 0;
        _prevnewline = true;
        Next();
        continue;
      case ' ':
      case '\t':
      case '\r': Next(); continue;
      case '#':
        while (_currdata != '\n' && _currdata != 0) Next();
        continue;
      case '/':
        Next();
        if (_currdata == '*') {
          Next();
          SkipBlockComment();
          continue;
        }
        if (_currdata == '/') {
          while (_currdata != '\n' && _currdata != 0) Next();
          // The line break itself is left unread, so the '\n' case counts it and sets
          // _prevnewline.
          continue;
        }
        if (_currdata == '=') {
          Next();
          RETURN_TOKEN(TK_DIVEQ);
        }
        if (_currdata == '>') {
          Next();
          RETURN_TOKEN(TK_ATTR_CLOSE);
        }
        RETURN_TOKEN('/');
      case '=': SINGLE_OR('=', TK_EQ, '=');
      case '<':
        Next();
        if (_currdata == '=') {
          Next();
          if (_currdata == '>') {
            Next();
            RETURN_TOKEN(TK_3WAYSCMP);
          }
          RETURN_TOKEN(TK_LE);
        }
        if (_currdata == '-') {
          Next();
          RETURN_TOKEN(TK_NEWSLOT);
        }
        if (_currdata == '<') {
          Next();
          RETURN_TOKEN(TK_SHIFTL);
        }
        if (_currdata == '/') {
          Next();
          RETURN_TOKEN(TK_ATTR_OPEN);
        }
        RETURN_TOKEN('<');
      case '>':
        Next();
        if (_currdata == '=') {
          Next();
          RETURN_TOKEN(TK_GE);
        }
        if (_currdata == '>') {
          Next();
          if (_currdata == '>') {
            Next();
            RETURN_TOKEN(TK_USHIFTR);
          }
          RETURN_TOKEN(TK_SHIFTR);
        }
        RETURN_TOKEN('>');
      case '!': SINGLE_OR('=', TK_NE, '!');
      case '@': {
        Next();
        if (_currdata != '"') RETURN_TOKEN('@');
        // _currdata is on the opening quote here, as in the plain string case below; ReadString
        // skips it itself.
        return ReadString('"', true);
      }
      case '"':
      case '\'': return ReadString(_currdata, false);
      case '{': case '}': case '(': case ')': case '[': case ']': case ';': case ',': case '?':
      case '^': case '~': {
        SQInteger r = _currdata;
        Next();
        RETURN_TOKEN(r);
      }
      case '.':
        Next();
        if (_currdata != '.') RETURN_TOKEN('.');
        Next();
        // With one byte of lookahead the second point cannot be given back, so two points without
        // a third are an error rather than two '.' tokens.
        if (_currdata != '.') Error("invalid token '..'");
        Next();
        RETURN_TOKEN(TK_VARPARAMS);
      case '&': SINGLE_OR('&', TK_AND, '&');
      case '|': SINGLE_OR('|', TK_OR, '|');
      case ':': SINGLE_OR(':', TK_DOUBLE_COLON, ':');
      case '*': SINGLE_OR('=', TK_MULEQ, '*');
      case '%': SINGLE_OR('=', TK_MODEQ, '%');
      case '-':
        Next();
        if (_currdata == '=') {
          Next();
          RETURN_TOKEN(TK_MINUSEQ);
        }
        if (_currdata == '-') {
          Next();
          RETURN_TOKEN(TK_MINUSMINUS);
        }
        RETURN_TOKEN('-');
      case '+':
        Next();
        if (_currdata == '=') {
          Next();
          RETURN_TOKEN(TK_PLUSEQ);
        }
        if (_currdata == '+') {
          Next();
          RETURN_TOKEN(TK_PLUSPLUS);
        }
        RETURN_TOKEN('+');
      default:
        // A number has to start with a digit: ".5" gives '.' and then the integer 5, and a minus
        // sign is a token of its own.
        if (isdigit((int)_currdata)) return ReadNumber();
        if (isalpha((int)_currdata) || _currdata == '_') return ReadIdentifier();
        if (iscntrl((int)_currdata)) Error("unexpected character(control)");
        // Any other character is a token of its own, which the parser then refuses.
        {
          SQInteger r = _currdata;
          Next();
          RETURN_TOKEN(r);
        }
    }
  }
}

SQInteger SQLexer::ReadIdentifier() {
  _svalue.clear();
  while (isalnum((int)_currdata) || _currdata == '_') {
    _svalue.push_back((char)_currdata);
    Next();
  }
  // The text stays in _svalue for keywords too; only the token tells them apart from identifiers.
  RETURN_TOKEN(KeywordToken(Text()));
}

// Up to maxdigits hexadecimal digits of an escape; at least one is needed.
SQUnsignedInteger SQLexer::ReadHexEscape(int maxdigits) {
  SQUnsignedInteger v = 0;
  int digits = 0;
  // Stops early at the first character that is not a hex digit, which is left in _currdata: "\x4g"
  // gives the byte 4 followed by 'g'.
  while (digits < maxdigits && isxdigit((int)_currdata)) {
    int d = isdigit((int)_currdata) ? (int)(_currdata - '0') : (tolower((int)_currdata) - 'a' + 10);
    v = (v << 4) | (SQUnsignedInteger)d;
    digits++;
    Next();
  }
  if (digits == 0) Error("hexadecimal number expected");
  return v;
}

// A code point as UTF-8 bytes; one past the last code point adds nothing.
void SQLexer::AppendUtf8(SQUnsignedInteger cp) {
  if (cp < 0x80) {
    _svalue.push_back((char)cp);
  } else if (cp < 0x800) {
    // Two bytes carry 5 + 6 bits: 0xE9 becomes C3 A9. The next branch carries 4 + 6 + 6 bits, so
    // 0x20AC becomes E2 82 AC.
    _svalue.push_back((char)(0xC0 | (cp >> 6)));
    _svalue.push_back((char)(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    _svalue.push_back((char)(0xE0 | (cp >> 12)));
    _svalue.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    _svalue.push_back((char)(0x80 | (cp & 0x3F)));
  } else if (cp < 0x110000) {
    _svalue.push_back((char)(0xF0 | (cp >> 18)));
    _svalue.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
    _svalue.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    _svalue.push_back((char)(0x80 | (cp & 0x3F)));
  }
}

SQInteger SQLexer::ReadString(SQInteger delim, bool verbatim) {
  _svalue.clear();
  Next();
  for (;;) {
    if (_currdata == 0) Error("unfinished string");
    if (_currdata == delim) {
      Next();
      // Inside a verbatim string a doubled quote stands for one quote.
      if (verbatim && _currdata == delim) {
        _svalue.push_back((char)delim);
        Next();
        continue;
      }
      break;
    }
    if (_currdata == '\n') {
      if (!verbatim) Error("newline in a constant");
      _currentline++;
    }
    if (_currdata == '\\' && !verbatim) {
      Next();
      switch (_currdata) {
        case 'x':
          Next();
          _svalue.push_back((char)ReadHexEscape(2));
          // ReadHexEscape has already moved past its digits, so this skips the Next that the
          // one-letter escapes need below.
          continue;
        case 'u':
          Next();
          AppendUtf8(ReadHexEscape(4));
          continue;
        case 'U':
          Next();
          AppendUtf8(ReadHexEscape(8));
          continue;
        case 't': _svalue.push_back('\t'); break;
        case 'a': _svalue.push_back('\a'); break;
        case 'b': _svalue.push_back('\b'); break;
        case 'n': _svalue.push_back('\n'); break;
        case 'r': _svalue.push_back('\r'); break;
        case 'v': _svalue.push_back('\v'); break;
        case 'f': _svalue.push_back('\f'); break;
        case '0': _svalue.push_back('\0'); break;
        case '\\': _svalue.push_back('\\'); break;
        case '"': _svalue.push_back('"'); break;
        case '\'': _svalue.push_back('\''); break;
        default: Error("unrecognised escaper char");
      }
      Next();
      continue;
    }
    _svalue.push_back((char)_currdata);
    Next();
  }
  if (delim == '\'') {
    if (_svalue.empty()) Error("empty constant");
    // The size is in bytes, so a character that takes two or more bytes in UTF-8 is refused as
    // well.
    if (_svalue.size() > 1) Error("constant too long");
    _nvalue = (signed char)_svalue[0];  // characters are signed: '\xe9' is -23
    RETURN_TOKEN(TK_INTEGER);
  }
  RETURN_TOKEN(TK_STRING_LITERAL);
}

SQInteger SQLexer::ReadNumber() {
  SQLexText text{SQStateAllocator<char>(_ss)};
  if (_currdata == '0') {
    text.push_back('0');
    Next();
    if (_currdata == 'x' || _currdata == 'X') {
      Next();
      SQUnsignedInteger v = 0;
      int digits = 0;
      while (isxdigit((int)_currdata)) {
        int d = isdigit((int)_currdata) ? (int)(_currdata - '0') : (tolower((int)_currdata) - 'a' + 10);
        v = (v << 4) | (SQUnsignedInteger)d;
        digits++;
        Next();
      }
      // Sixteen digits fill 64 bits; a further one would shift the top bits out. Leading zeros
      // count as digits here.
      if (digits > 16) Error("too many digits for an Hex number");
      _nvalue = (SQInteger)v;
      RETURN_TOKEN(TK_INTEGER);
    }
    if (_currdata >= '0' && _currdata <= '7') {
      // A leading zero followed by octal digits is an octal integer.
      SQUnsignedInteger v = 0;
      // "017" gives 1 * 8 + 7 = 15. "018" stops at the 8 and is refused below, while "08" never
      // enters this branch and is read as decimal 8.
      while (_currdata >= '0' && _currdata <= '7') {
        v = (v << 3) | (SQUnsignedInteger)(_currdata - '0');
        Next();
      }
      if (isdigit((int)_currdata)) Error("invalid octal number");
      _nvalue = (SQInteger)v;
      RETURN_TOKEN(TK_INTEGER);
    }
  }
  // Digits, points and exponents run together into one number; a point or an exponent makes
  // it a float, read as far as it makes sense ("1..2" is 1).
  bool isfloat = false;
  while (_currdata == '.' || isdigit((int)_currdata) || _currdata == 'e' || _currdata == 'E') {
    if (_currdata == '.') isfloat = true;
    if (_currdata == 'e' || _currdata == 'E') {
      isfloat = true;
      // An 'E' is stored as 'e'. The digit that must follow the exponent's optional sign is added
      // by the push at the end of the loop.
      text.push_back('e');
      Next();
      if (_currdata == '+' || _currdata == '-') {
        text.push_back((char)_currdata);
        Next();
      }
      if (!isdigit((int)_currdata)) Error("exponent expected");
    }
    text.push_back((char)_currdata);
    Next();
  }
  if (isfloat) {
    _fvalue = (SQFloat)strtod(text.c_str(), nullptr);
    RETURN_TOKEN(TK_FLOAT);
  }
  // Integers wrap around past 64 bits.
  SQUnsignedInteger v = 0;
  // Only digits can be in text here, since a point or an exponent would have taken the float path.
  // The sum is unsigned because signed overflow would be undefined.
  for (char c : text) v = v * 10 + (SQUnsignedInteger)(c - '0');
  _nvalue = (SQInteger)v;
  RETURN_TOKEN(TK_INTEGER);
}
