/* Standard system library: environment, processes, clock, dates and file removal. */
#ifndef SQSTDSYSTEM_H
#define SQSTDSYSTEM_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C" {
#endif

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
