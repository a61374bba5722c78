// Lexer: turns script text into tokens, tracking line and column for error messages.
#pragma once
#include "sqobject.h"
#include "sqalloc.h"
#include <string>
#include <string_view>

enum SQToken {
  TK_EOF = 0,
  // Single-character tokens use their character code; the rest start above 255.
  TK_IDENTIFIER = 256, TK_STRING_LITERAL, TK_INTEGER, TK_FLOAT,
  TK_EQ, TK_NE, TK_LE, TK_GE, TK_AND, TK_OR, TK_NEWSLOT, TK_DOUBLE_COLON, TK_PLUSPLUS, TK_MINUSMINUS,
  TK_PLUSEQ, TK_MINUSEQ, TK_MULEQ, TK_DIVEQ, TK_MODEQ, TK_SHIFTL, TK_SHIFTR, TK_USHIFTR, TK_3WAYSCMP,
  TK_VARPARAMS, TK_ATTR_OPEN, TK_ATTR_CLOSE,
  // keywords
  TK_WHILE, TK_DO, TK_IF, TK_ELSE, TK_BREAK, TK_CONTINUE, TK_RETURN, TK_NULL, TK_FUNCTION, TK_LOCAL,
  TK_FOR, TK_FOREACH, TK_IN, TK_TYPEOF, TK_BASE, TK_DELETE, TK_TRY, TK_CATCH, TK_THROW, TK_CLONE,
  TK_YIELD, TK_RESUME, TK_SWITCH, TK_CASE, TK_DEFAULT, TK_THIS, TK_CLASS, TK_EXTENDS, TK_CONSTRUCTOR,
  TK_INSTANCEOF, TK_TRUE, TK_FALSE, TK_STATIC, TK_ENUM, TK_CONST, TK___LINE__, TK___FILE__, TK_RAWCALL,
};

// Thrown for every compile error; the compiler adds source, line and column.
struct SQCompileError {
  std::string message;
};
// A compile stopped by the running call's budget, deadline or cancel (the error set).
struct SQCompileStopped {};
struct SQVM;

// The lexer's text of a token, counted against the state's memory bound as it grows.
using SQLexText = std::basic_string<char, std::char_traits<char>, SQStateAllocator<char>>;

struct SQLexer {
  SQLexer(SQSharedState *ss, SQLEXREADFUNC rg, SQUserPointer up);
  SQInteger Lex();
  const char *TokenText(SQInteger tok) const;
  [[noreturn]] void Error(const char *fmt, ...);

  SQInteger _token = 0;
  bool _prevnewline = false;  // a line break came before the current token
  SQInteger _prevtoken = 0;   // the token before the current one, or '\n' after a line break
  SQInteger _currentline = 1;
  SQInteger _currentcolumn = -1;  // the first line counts from 0, the others from 1
  SQInteger _lasttokenline = 1;  // the line the token before the current one ended on
  SQInteger _tokenline = 1;
  SQInteger _tokencolumn = 1;
  SQLexText _svalue;  // identifier or string text
  std::string_view Text() const { return std::string_view(_svalue.data(), _svalue.size()); }
  SQInteger _nvalue = 0;
  SQFloat _fvalue = 0;

 private:
  SQInteger LexToken();
  void Next();
  SQInteger ReadString(SQInteger delim, bool verbatim);
  SQUnsignedInteger ReadHexEscape(int maxdigits);
  void AppendUtf8(SQUnsignedInteger cp);
  SQInteger ReadNumber();
  SQInteger ReadIdentifier();
  void SkipBlockComment();
  SQLEXREADFUNC _readf;
  SQUserPointer _up;

 public:
  // The running call the source's bytes are charged to as they are read (none: not charged),
  // a part at a time; Pay charges what is left at the end (false: the call must stop).
  SQVM *_charged = nullptr;
  bool Pay();

 private:
  SQInteger _unpaid = 0;
  SQSharedState *_ss;
  SQInteger _currdata = 0;
};
