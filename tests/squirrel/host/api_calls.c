/* A host that calls every function of the documented API with arguments of the documented
   types. It is built (C99, warnings as errors) and linked against the project's libraries:
   that is the check; the calls themselves never run. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>

/* Guards a block of library calls with a test on argc, which the compiler cannot work out, so it
   has to emit the calls and the linker has to resolve each symbol they use. A literal 0 in its
   place would let the block be dropped as dead code, and a missing function could go unnoticed. An
   ordinary start has argc 1, so 1 > 1000 gives 0, main skips the block, prints one line and
   returns. The locals of main exist to give the arguments their types, not to carry meaningful
   data from call to call. */
static int unreachable(int argc) { return argc > 1000; }

/* Casting each call to void discards its result, which also works for functions that return
   nothing and keeps unused-value warnings from becoming errors. The calls are sorted mostly by
   name, not by use: sq_close(v) stands before most others, and sq_open's result is thrown away.
   Don't read the sequence as an example of a VM's lifetime. */
int main(int argc, char *argv[]) {
    (void)argv;
    /* Everything inside is still type-checked, so a changed parameter list stops the build here
       even though the branch is not taken. A new API call belongs inside this block. */
    if (unreachable(argc)) {
        /* NULL is enough to type the argument, since no VM is opened for these calls. It also lets
           &v serve as the output argument of sq_getthread without a second variable. */
        HSQUIRRELVM v = NULL;
        /* Has no initialiser because sq_resetobject receives its address first, ahead of the calls
           that pass it by value, such as sq_pushobject. */
        HSQOBJECT obj;
        /* Like si, fi and match, this is passed only by address, so it needs the right type but no
           starting value. */
        HSQMEMBERHANDLE handle;
        SQStackInfos si;
        SQFunctionInfo fi;
        SQRexMatch match;
        SQRex *rex = NULL;
        /* Gives SQRexBool a use as a variable type; the other results in this block are discarded
           without being stored. */
        SQRexBool matched = 0;
        SQFILE file = NULL;
        /* Two roles share this type: text is the input string, while ctext exists for its address,
           a pointer to a const SQChar pointer, as sq_getstring and the sqstd_rex functions expect. */
        const SQChar *text = _SC("x"), *ctext = NULL;
        /* Separate from ctext because sqstd_format takes the address of a non-const pointer;
           passing &ctext there would be an incompatible pointer type and break the build. */
        SQChar *mtext = NULL;
        /* One variable covers every SQUserPointer output, and sq_getuserdata even gets &up twice.
           That is enough here because only the argument types matter. */
        SQUserPointer up = NULL;
        /* Serves as the integer output argument, and later as the value printed through the
           configuration's integer format macros, which have to match SQInteger. */
        SQInteger i = 0;
        SQFloat f = 0;
        SQBool b = SQFalse;
        sq_resetobject(&obj);
        (void)sq_addref(v, &obj);
        (void)sq_arrayappend(v, 0);
        (void)sq_arrayinsert(v, 0, 0);
        (void)sq_arraypop(v, 0, SQFalse);
        (void)sq_arrayremove(v, 0, 0);
        (void)sq_arrayresize(v, 0, 0);
        (void)sq_arrayreverse(v, 0);
        (void)sq_bindenv(v, 0);
        (void)sq_call(v, 0, SQFalse, SQFalse);
        (void)sq_clear(v, 0);
        (void)sq_clone(v, 0);
        (void)sq_close(v);
        (void)sq_cmp(v);
        (void)sq_collectgarbage(v);
        (void)sq_compile(v, NULL, NULL, text, SQFalse);
        (void)sq_compilebuffer(v, text, 0, text, SQFalse);
        (void)sq_createinstance(v, 0);
        (void)sq_createslot(v, 0);
        (void)sq_deleteslot(v, 0, SQFalse);
        (void)sq_enabledebuginfo(v, SQFalse);
        (void)sq_get(v, 0);
        (void)sq_getattributes(v, 0);
        (void)sq_getbase(v, 0);
        (void)sq_getbool(v, 0, &b);
        (void)sq_getbyhandle(v, 0, &handle);
        (void)sq_getcallee(v);
        (void)sq_getclass(v, 0);
        (void)sq_getclosureinfo(v, 0, &i, &i);
        (void)sq_getclosurename(v, 0);
        (void)sq_getclosureroot(v, 0);
        (void)sq_getdelegate(v, 0);
        (void)sq_geterrorfunc(v);
        (void)sq_getfloat(v, 0, &f);
        (void)sq_getforeignptr(v);
        (void)sq_getfreevariable(v, 0, 0);
        (void)sq_getfunctioninfo(v, 0, &fi);
        (void)sq_gethash(v, 0);
        (void)sq_getinstanceup(v, 0, &up, NULL, SQFalse);
        (void)sq_getinteger(v, 0, &i);
        (void)sq_getlasterror(v);
        (void)sq_getlocal(v, 0, 0);
        (void)sq_getmemberhandle(v, 0, &handle);
        (void)sq_getobjtypetag(&obj, &up);
        (void)sq_getprintfunc(v);
        (void)sq_getrefcount(v, &obj);
        (void)sq_getreleasehook(v, 0);
        (void)sq_getscratchpad(v, 0);
        (void)sq_getsharedforeignptr(v);
        (void)sq_getsharedreleasehook(v);
        (void)sq_getsize(v, 0);
        (void)sq_getstackobj(v, 0, &obj);
        (void)sq_getstring(v, 0, &ctext);
        (void)sq_getstringandsize(v, 0, &ctext, &i);
        (void)sq_getthread(v, 0, &v);
        (void)sq_gettop(v);
        (void)sq_gettype(v, 0);
        (void)sq_gettypetag(v, 0, &up);
        (void)sq_getuserdata(v, 0, &up, &up);
        (void)sq_getuserpointer(v, 0, &up);
        (void)sq_getversion();
        (void)sq_getvmreleasehook(v);
        (void)sq_getvmstate(v);
        (void)sq_getweakrefval(v, 0);
        (void)sq_instanceof(v);
        (void)sq_move(v, v, 0);
        (void)sq_newarray(v, 0);
        (void)sq_newclass(v, SQFalse);
        (void)sq_newclosure(v, NULL, 0);
        (void)sq_newmember(v, 0, SQFalse);
        (void)sq_newslot(v, 0, SQFalse);
        (void)sq_newtable(v);
        (void)sq_newtableex(v, 0);
        (void)sq_newthread(v, 0);
        (void)sq_newuserdata(v, 0);
        (void)sq_next(v, 0);
        (void)sq_notifyallexceptions(v, SQFalse);
        (void)sq_objtobool(&obj);
        (void)sq_objtofloat(&obj);
        (void)sq_objtointeger(&obj);
        (void)sq_objtostring(&obj);
        (void)sq_objtouserpointer(&obj);
        (void)sq_open(0);
        (void)sq_pop(v, 0);
        (void)sq_poptop(v);
        (void)sq_push(v, 0);
        (void)sq_pushbool(v, SQFalse);
        (void)sq_pushconsttable(v);
        (void)sq_pushfloat(v, 0);
        (void)sq_pushinteger(v, 0);
        (void)sq_pushnull(v);
        (void)sq_pushobject(v, obj);
        (void)sq_pushregistrytable(v);
        (void)sq_pushroottable(v);
        (void)sq_pushstring(v, text, 0);
        (void)sq_pushuserpointer(v, NULL);
        (void)sq_rawdeleteslot(v, 0, SQFalse);
        (void)sq_rawget(v, 0);
        (void)sq_rawnewmember(v, 0, SQFalse);
        (void)sq_rawset(v, 0);
        (void)sq_readclosure(v, NULL, NULL);
        (void)sq_release(v, &obj);
        (void)sq_remove(v, 0);
        (void)sq_reservestack(v, 0);
        (void)sq_reseterror(v);
        (void)sq_resetobject(&obj);
        (void)sq_resume(v, SQFalse, SQFalse);
        (void)sq_resurrectunreachable(v);
        (void)sq_set(v, 0);
        (void)sq_setattributes(v, 0);
        (void)sq_setbyhandle(v, 0, &handle);
        (void)sq_setclassudsize(v, 0, 0);
        (void)sq_setclosureroot(v, 0);
        (void)sq_setcompilererrorhandler(v, NULL);
        (void)sq_setconsttable(v);
        (void)sq_setdebughook(v);
        (void)sq_setdelegate(v, 0);
        (void)sq_seterrorhandler(v);
        (void)sq_setforeignptr(v, NULL);
        (void)sq_setfreevariable(v, 0, 0);
        (void)sq_setinstanceup(v, 0, NULL);
        (void)sq_setnativeclosurename(v, 0, text);
        (void)sq_setnativedebughook(v, NULL);
        (void)sq_setparamscheck(v, 0, text);
        (void)sq_setprintfunc(v, NULL, NULL);
        (void)sq_setreleasehook(v, 0, NULL);
        (void)sq_setroottable(v);
        (void)sq_setsharedforeignptr(v, NULL);
        (void)sq_setsharedreleasehook(v, NULL);
        (void)sq_settop(v, 0);
        (void)sq_settypetag(v, 0, NULL);
        (void)sq_setvmreleasehook(v, NULL);
        (void)sq_stackinfos(v, 0, &si);
        (void)sq_suspendvm(v);
        (void)sq_tailcall(v, 0);
        (void)sq_throwerror(v, text);
        (void)sq_throwobject(v);
        (void)sq_tobool(v, 0, &b);
        (void)sq_tostring(v, 0);
        (void)sq_typeof(v, 0);
        (void)sq_wakeupvm(v, SQFalse, SQFalse, SQFalse, SQFalse);
        (void)sq_weakref(v, 0);
        (void)sq_writeclosure(v, NULL, NULL);
        (void)sqstd_createblob(v, 0);
        (void)sqstd_createfile(v, file, SQFalse);
        (void)sqstd_dofile(v, text, SQFalse, SQFalse);
        (void)sqstd_format(v, 0, &i, &mtext);
        (void)sqstd_getblob(v, 0, &up);
        (void)sqstd_getblobsize(v, 0);
        (void)sqstd_getfile(v, 0, &file);
        (void)sqstd_loadfile(v, text, SQFalse);
        (void)sqstd_printcallstack(v);
        (void)sqstd_register_bloblib(v);
        (void)sqstd_register_iolib(v);
        (void)sqstd_register_mathlib(v);
        (void)sqstd_register_stringlib(v);
        (void)sqstd_register_systemlib(v);
        (void)sqstd_rex_compile(text, &ctext);
        (void)sqstd_rex_free(rex);
        (void)sqstd_rex_getsubexp(rex, 0, &match);
        (void)sqstd_rex_getsubexpcount(rex);
        /* The result is stored to exercise SQRexBool, and the cast makes the conversion explicit.
           The void use after it counts as a read, so a warning about a variable that is set but
           not used cannot fail the build. */
        matched = (SQRexBool)sqstd_rex_match(rex, text);
        (void)matched;
        (void)sqstd_rex_search(rex, text, &ctext, &ctext);
        (void)sqstd_rex_searchrange(rex, text, text, &ctext, &ctext);
        (void)sqstd_seterrorhandlers(v);
        (void)sqstd_writeclosuretofile(v, text);
        {
            /* The configuration's types and text macros, and the header's object macros. */
            SQChar buf[32];
            /* Declared with the configuration's own type so that the assignment to the object's
               raw union member is checked against it. */
            SQRawObjectVal raw = 0;
            /* This and the next three variables make the remaining integer typedefs compile. They
               are cast to int when printed because %d requires an int, whatever width the
               configuration gives each type. */
            SQHash h = 0;
            SQInt32 i32 = 0;
            SQUnsignedInteger32 u32 = 0;
            SQUnsignedInteger u = 0;
            /* Checks that the value union has a member named raw that accepts this type. In the
               statements below, _PRINT_INT_PREC sits between two literals, so it must itself be a
               string literal for them to join into one format. The macros are then combined with +
               or || so that each must expand to a usable operand; scstrstr yields a pointer, hence
               its comparison with NULL. */
            obj._unVal.raw = raw;
            (void)scsprintf(buf, sizeof(buf), _SC("%") _PRINT_INT_PREC _SC("d"), i);
            (void)scsprintf(buf, sizeof(buf), _PRINT_INT_FMT, i);
            (void)scfprintf(stderr, _SC("%d%d%d"), (int)h, (int)i32, (int)u32);
            (void)scprintf(_SC("%d"), (int)u);
            (void)(scstrlen(buf) + scstrcmp(buf, text) + (scstrstr(buf, text) != NULL) + scstrtod(buf, NULL) +
                   scstrtol(buf, NULL, 10) + scstrtoul(buf, NULL, 10) + MAX_CHAR + sq_rsl(1));
            (void)(sq_isnumeric(obj) || sq_istable(obj) || sq_isarray(obj) || sq_isfunction(obj) || sq_isclosure(obj) ||
                   sq_isgenerator(obj) || sq_isnativeclosure(obj) || sq_isstring(obj) || sq_isinteger(obj) ||
                   sq_isfloat(obj) || sq_isuserpointer(obj) || sq_isuserdata(obj) || sq_isthread(obj) ||
                   sq_isnull(obj) || sq_isclass(obj) || sq_isinstance(obj) || sq_isbool(obj) || sq_isweakref(obj));
            (void)(ISREFCOUNTED(sq_type(obj)) + _RAW_TYPE(sq_type(obj)) + SQ_VMSTATE_IDLE + SQ_VMSTATE_RUNNING +
                   SQ_VMSTATE_SUSPENDED + SQUIRREL_EOB + SQ_BYTECODE_STREAM_TAG + SQ_MATCHTYPEMASKSTRING + SQ_ALIGNMENT);
            (void)(SQ_FAILED(SQ_ERROR) + SQ_SUCCEEDED(SQ_OK) + SQ_SEEK_CUR + SQ_SEEK_END + SQ_SEEK_SET);
            (void)sq_createslot(v, -3);
            (void)SQUIRREL_AUTHOR;
        }
    }
    /* Reached without any library call on an ordinary run, so this output shows that the program
       was built and started, and says nothing about how the API behaves. */
    printf("ok\n");
    return 0;
}
