// Interpreter shell: runs a script file with arguments, or reads and evaluates lines interactively.
#include "squirrel.h"
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>

static void PrintFunc(HSQUIRRELVM, const SQChar *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stdout, fmt, ap);
  va_end(ap);
  fflush(stdout);
}

static void ErrorFunc(HSQUIRRELVM, const SQChar *fmt, ...) {
  fflush(stdout);
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fflush(stderr);
}

static HSQUIRRELVM OpenVM() {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, PrintFunc, ErrorFunc);
  sq_pushroottable(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_systemlib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  sqstd_seterrorhandlers(v);
  return v;
}

// Loads a script (source or compiled) and runs it with the arguments, or with compileonly
// writes it compiled to `output` instead.
static int RunFile(HSQUIRRELVM v, const char *path, int argc, char **argv, bool compileonly, const char *output) {
  if (SQ_FAILED(sqstd_loadfile(v, path, SQTrue))) {
    const SQChar *err = nullptr;
    sq_getlasterror(v);
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &err))) {
      printf("Error [%s]\n", err);
      fflush(stdout);
    }
    return 254;
  }
  if (compileonly) {
    if (SQ_SUCCEEDED(sqstd_writeclosuretofile(v, output))) return 0;
    const SQChar *err = nullptr;
    sq_getlasterror(v);
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &err))) {
      printf("Error [%s]\n", err);
      fflush(stdout);
    }
    return 255;
  }
  sq_pushroottable(v);
  for (int i = 0; i < argc; i++) sq_pushstring(v, argv[i], -1);
  // A runtime error has been reported by the error handler; the shell itself ends normally.
  if (SQ_FAILED(sq_call(v, 1 + argc, SQTrue, SQTrue))) return 0;
  SQInteger rc = 0;
  if (sq_gettype(v, -1) == OT_INTEGER) sq_getinteger(v, -1, &rc);
  return (int)rc;
}

static void PrintVersion() {
  printf("%s %s (%d bits)\n", SQUIRREL_VERSION, SQUIRREL_COPYRIGHT, (int)(sizeof(SQInteger) * 8));
}

static void PrintUsage() {
  fprintf(stderr,
          "usage: sq <options> <scriptpath [args]>.\n"
          "Available options are:\n"
          "   -c              compiles the file to bytecode(default output 'out.cnut')\n"
          "   -o              specifies output file for the -c option\n"
          "   -c              compiles only\n"
          "   -d              generates debug infos\n"
          "   -v              displays version infos\n"
          "   -h              prints help\n");
}

static int BraceBalance(const std::string &text) {
  int open = 0;
  for (char c : text) open += c == '{' ? 1 : (c == '}' ? -1 : 0);
  return open;
}

// A line of standard input without its line feed; false at the end of the input. The C
// streams only: the shell's own footprint stays small beside the scripts it measures.
static bool ReadLine(FILE *f, std::string &line) {
  line.clear();
  int c;
  while ((c = fgetc(f)) != EOF && c != '\n') line += (char)c;
  return c != EOF || !line.empty();
}

static void Interactive(HSQUIRRELVM v) {
  PrintVersion();
  std::string line;
  for (;;) {
    printf("\nsq>");
    fflush(stdout);
    if (!ReadLine(stdin, line)) break;
    if (line == "quit()") break;
    if (line.empty()) continue;
    // Lines are joined while braces are open, so a function or class can span lines.
    for (int open = BraceBalance(line); open > 0; open = BraceBalance(line)) {
      std::string more;
      if (!ReadLine(stdin, more)) break;
      line += "\n" + more;
    }
    // A line that is an expression is printed; anything else runs as statements.
    std::string expr = "return (" + line + ")";
    SQInteger top = sq_gettop(v);
    bool isexpr = SQ_SUCCEEDED(sq_compilebuffer(v, expr.data(), (SQInteger)expr.size(), "interactive console", SQFalse));
    if (!isexpr && SQ_FAILED(sq_compilebuffer(v, line.data(), (SQInteger)line.size(), "interactive console", SQTrue))) {
      sq_settop(v, top);
      continue;
    }
    sq_pushroottable(v);
    if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)) && isexpr && sq_gettype(v, -1) != OT_NULL) {
      const SQChar *s;
      if (SQ_SUCCEEDED(sq_tostring(v, -1)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s))) PrintFunc(v, "%s", s);
    }
    sq_settop(v, top);
  }
}

int main(int argc, char **argv) {
#if defined(__GLIBC__)
  // A script run by the shell has a small heap. The C library would hand the freed memory at its
  // top back to the system at once and fault it in again on the next allocation, so a script that
  // makes and drops arrays of some ten thousand entries would pay page faults for every one; the
  // shell keeps that memory, as the large heap of a long-running host keeps it anyway.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  HSQUIRRELVM v = OpenVM();
  int rc = 0;
  int first = 1;
  bool compileonly = false;
  const char *output = "out.cnut";
  while (first < argc && argv[first][0] == '-') {
    if (!strcmp(argv[first], "-v")) {
      PrintVersion();
      sq_close(v);
      return 0;
    }
    if (!strcmp(argv[first], "-h")) {
      PrintVersion();
      fflush(stdout);
      PrintUsage();
      sq_close(v);
      return 0;
    }
    if (!strcmp(argv[first], "-d")) {
      sq_enabledebuginfo(v, SQTrue);  // line events for the debug hook
    } else if (!strcmp(argv[first], "-c")) {
      compileonly = true;
    } else if (!strcmp(argv[first], "-o")) {
      if (first + 1 < argc) output = argv[++first];
    } else {
      PrintVersion();
      printf("unknown prameter '%s'\n", argv[first]);
      fflush(stdout);
      PrintUsage();
      sq_close(v);
      return 255;
    }
    first++;
  }
  if (first < argc) rc = RunFile(v, argv[first], argc - first - 1, argv + first + 1, compileonly, output);
  else Interactive(v);
  sq_close(v);
  return rc;
}
