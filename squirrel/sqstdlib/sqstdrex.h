// Range forms of the regular expression calls that the public header does not offer.
#ifndef SQSTDREX_H
#define SQSTDREX_H

#include "sqstdstring.h"

namespace sqstd {

// True when the whole of [begin, end) matches; the text may hold zero bytes.
bool RexMatchRange(SQRex *exp, const SQChar *begin, const SQChar *end);

// True when the last search or match was given up past the matcher's bounds of depth or work.
bool RexGaveUp(const SQRex *exp);

}  // namespace sqstd

#endif
