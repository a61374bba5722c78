/* Build configuration of the script language: its number and character types and the C library
   calls its text handling goes through. */
#ifndef SQCONFIG_H_
#define SQCONFIG_H_

/* Integers are 64-bit and floats 32-bit: scripts rely on 64-bit integer arithmetic
   while floats print with single precision. */
#ifndef _SQ64
#define _SQ64
#endif

typedef long long SQInteger;
typedef unsigned long long SQUnsignedInteger;
typedef unsigned long long SQHash;
typedef int SQInt32;
typedef unsigned int SQUnsignedInteger32;
typedef float SQFloat;
/* The raw bits of an object's value, 64 bits wide here; objects clear them when made. */
typedef long long SQRawObjectVal;
#define SQ_OBJECT_RAWINIT() { _unVal.raw = 0; }
typedef void *SQUserPointer;
typedef SQUnsignedInteger SQBool;
typedef SQInteger SQRESULT;
typedef char SQChar;

#define SQTrue (1)
#define SQFalse (0)

#define _SC(a) a
#define scstrcmp strcmp
#define scsprintf snprintf
#define scstrlen strlen
#define scstrtod strtod
#define scstrtol strtoll
#define scstrtoul strtoul
#define scvsprintf vsnprintf
#define scstrstr strstr
#define scatoi atoi
#define scisprint isprint
#define scisspace isspace
#define scisdigit isdigit
#define scisxdigit isxdigit
#define scisalpha isalpha
#define sciscntrl iscntrl
#define scisalnum isalnum
#define scprintf printf
#define scfprintf fprintf
#define scvprintf vfprintf
#define scvfprintf vfprintf
#define MAX_CHAR 0xFF

/* printf formats of an SQInteger. */
#define _PRINT_INT_PREC _SC("ll")
#define _PRINT_INT_FMT _SC("%lld")

/* Lengths of text are counted in characters. */
#define sq_rsl(l) (l)

/* Alignment of the user data blocks the VM allocates for instances and userdata. */
#ifndef SQ_ALIGNMENT
#define SQ_ALIGNMENT 8
#endif

#endif
