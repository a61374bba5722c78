/* Standard io library: the file class, the standard streams and script loading from files. */
#ifndef SQSTDIO_H
#define SQSTDIO_H

#include "squirrel.h"

#ifdef __cplusplus
/* The type tag of the stream class that blobs and files derive from: sq_getinstanceup with it
   gives the SQStream of any blob or file instance. */
#define SQSTD_STREAM_TYPE_TAG 0x80000000

/* A readable, writable, seekable byte stream. Blobs and host files implement it; a host may
   implement it over its own storage. */
struct SQStream {
    virtual ~SQStream() {}
    /* Both return the number of bytes moved, 0 at the end or on failure. */
    virtual SQInteger Read(void *buffer, SQInteger size) = 0;
    virtual SQInteger Write(void *buffer, SQInteger size) = 0;
    virtual SQInteger Flush() = 0; /* 0 on success */
    virtual SQInteger Tell() = 0;
    virtual SQInteger Len() = 0; /* -1 when the stream has no known length */
    virtual SQInteger Seek(SQInteger offset, SQInteger origin) = 0; /* 0 on success */
    virtual bool IsValid() = 0;
    virtual bool EOS() = 0;
    /* How many calls on the host's file system (seeks, flushes, opens, closes) the stream made
       since it was last asked; the stream natives charge each one to the running script. */
    virtual SQInteger TakeHostCalls() { return 0; }
};

extern "C" {
#endif

#define SQ_SEEK_CUR 0
#define SQ_SEEK_END 1
#define SQ_SEEK_SET 2

/* A host file handle; the functions below are the only place that touches it. */
typedef void *SQFILE;

SQFILE sqstd_fopen(const SQChar *path, const SQChar *mode);
SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file);
SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin);
SQInteger sqstd_ftell(SQFILE file);
SQInteger sqstd_fflush(SQFILE file);
SQInteger sqstd_fclose(SQFILE file);
SQInteger sqstd_feof(SQFILE file);

SQRESULT sqstd_createfile(HSQUIRRELVM v, SQFILE file, SQBool owns);
SQRESULT sqstd_getfile(HSQUIRRELVM v, SQInteger idx, SQFILE *file);

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar *filename, SQBool printerror);
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar *filename, SQBool retval, SQBool printerror);
SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar *filename);

SQRESULT sqstd_register_iolib(HSQUIRRELVM v);

#ifdef __cplusplus
}
#endif

#endif
