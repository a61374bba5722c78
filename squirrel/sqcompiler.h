// Compiler entry point: script text to a function prototype.
#pragma once
#include "sqobject.h"

// Compiles the text read through rg into a closure pushed on v's stack. On failure calls the
// compiler error handler (when raiseerror) and sets the VM's last error.
bool CompileScript(SQVM *v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, SQObjectPtr &out,
                   bool raiseerror, bool lineinfo);
