// Range forms of the regular expression calls that the public header does not offer.
#ifndef SQSTDREX_H
#define SQSTDREX_H

#include "sqstdaccount.h"
#include "sqstdstring.h"

namespace sqstd {

// Compiles the pattern with its storage counted against the account's bound (none without
// one): past it std::bad_alloc is thrown; a bad pattern gives null and the error text. With
// `charged`, the parse is charged to its running call as it goes: a charge that stops the call
// gives null with a null error text (the call's error set).
SQRex *RexCompile(const SQChar *pattern, const SQChar **error, HSQMEMORYACCOUNT account,
                  HSQUIRRELVM charged = nullptr);

// True when the whole of [begin, end) matches; the text may hold zero bytes.
bool RexMatchRange(SQRex *exp, const SQChar *begin, const SQChar *end);

// True when the last search or match was given up past the matcher's bounds of depth or work.
bool RexGaveUp(const SQRex *exp);

// The searches and matches that follow charge their steps to v's running call as they take them
// (a stop gives the search up; null: not charged).
void RexChargeTo(SQRex *exp, HSQUIRRELVM v);

// Charges the steps of the last search or match not charged yet; false when a charge stopped the
// call (its error is set).
bool RexChargeRest(SQRex *exp);

}  // namespace sqstd

#endif
