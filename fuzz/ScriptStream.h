// Shared by the script fuzz targets: an in-memory stream that compiled closures are written
// to and read back from.
#pragma once

#include "squirrel.h"

#include <cstring>
#include <string>

namespace fuzzscript {

struct Stream {
  std::string data;
  size_t pos = 0;
};

inline SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n) {
  ((Stream *)up)->data.append((const char *)p, (size_t)n);
  return n;
}

// A read past the end fails, as a file cut short would.
inline SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n) {
  Stream *s = (Stream *)up;
  if (s->pos + (size_t)n > s->data.size()) return -1;
  memcpy(p, s->data.data() + s->pos, (size_t)n);
  s->pos += (size_t)n;
  return n;
}

}  // namespace fuzzscript
