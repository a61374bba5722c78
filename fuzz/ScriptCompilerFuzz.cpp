// libFuzzer target: the script compiler on arbitrary source text, and the bytecode reader on
// the compiled result with the input's bytes mixed in.
#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Stream {
  std::string data;
  size_t pos = 0;
};

SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n) {
  ((Stream *)up)->data.append((const char *)p, (size_t)n);
  return n;
}

SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n) {
  Stream *s = (Stream *)up;
  if (s->pos + (size_t)n > s->data.size()) return -1;
  memcpy(p, s->data.data() + s->pos, (size_t)n);
  s->pos += (size_t)n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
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
