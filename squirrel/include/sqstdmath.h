/* Standard math library: the C runtime's mathematical functions and a seedable generator. */
#ifndef SQSTDMATH_H
#define SQSTDMATH_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);

/* The generator behind rand() and srand(), process-wide like the C runtime's. A host whose
   own code draws from a generator of the same kind installs it here, so that scripts and host
   share one sequence and one seed; null for both restores the library's own generator. */
typedef SQInteger (*SQRANDFUNCTION)(void);
typedef void (*SQSRANDFUNCTION)(SQUnsignedInteger seed);
void sqstd_setrandomfunctions(SQRANDFUNCTION randfunc, SQSRANDFUNCTION srandfunc);

#ifdef __cplusplus
}
#endif

#endif
