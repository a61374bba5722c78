// libFuzzer target: the script compiler on arbitrary source text, and the bytecode reader on
// the compiled result with the input's bytes mixed in.
#include "ScriptStream.h"
#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace fuzzscript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
  // Half the inputs compile with debug information, which adds line marks to the code.
  sq_enabledebuginfo(v, (size & 1) ? SQTrue : SQFalse);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, (const SQChar *)data, (SQInteger)size, "fuzz", SQFalse))) {
    Stream out;
    if (SQ_SUCCEEDED(sq_writeclosure(v, Write, &out)) && !out.data.empty() && size > 0) {
      // Damage the stream in one place chosen by the input and read it back.
      out.data[data[0] % out.data.size()] ^= (char)(size | 1);
      Stream in{out.data};
      sq_readclosure(v, Read, &in);
    }
  }
  sq_close(v);
  return 0;
}
