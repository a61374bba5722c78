/* Standard auxiliary library: default compiler and runtime error handlers and a call-stack dump. */
#ifndef SQSTDAUX_H
#define SQSTDAUX_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

void sqstd_seterrorhandlers(HSQUIRRELVM v);
void sqstd_printcallstack(HSQUIRRELVM v);
/* Raises an error whose text is formatted like printf's. */
SQRESULT sqstd_throwerrorf(HSQUIRRELVM v, const SQChar *fmt, ...);

#ifdef __cplusplus
}
#endif

#endif
