/* Standard string library: formatting, stripping, splitting and regular expressions. */
#ifndef SQSTDSTRING_H
#define SQSTDSTRING_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int SQRexBool;
typedef struct SQRex SQRex;

/* One sub-expression of the last match: begin is NULL when the group took no part. */
typedef struct {
    const SQChar *begin;
    SQInteger len;
} SQRexMatch;

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error);
void sqstd_rex_free(SQRex *exp);
SQBool sqstd_rex_match(SQRex *exp, const SQChar *text);
SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end);
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end);
SQInteger sqstd_rex_getsubexpcount(SQRex *exp);
SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp);

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output);

/* Pushes a string formatted like printf's. */
SQRESULT sqstd_pushstringf(HSQUIRRELVM v, const SQChar *fmt, ...);
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
