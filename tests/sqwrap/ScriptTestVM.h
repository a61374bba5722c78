// A script machine for tests: errors and printed text are collected, expressions evaluated.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sqwrap/VM.h"

namespace sqwrap_test {

// The machine's hooks are plain function pointers that carry no object, so the lists are static
// and shared by every ScriptTestVM in the process. Each text is copied into a std::string, so the
// pointer need only last for the call.
struct Collected
{
    static inline std::vector<std::string> errors;
    static inline std::vector<std::string> printed;
    static void Error(const char* text) { errors.emplace_back(text); }
    static void Print(const char* text) { printed.emplace_back(text); }
};

class ScriptTestVM
{
public:
    ScriptTestVM()
    {
        mVM.Open(1024);
        mVM.mRuntimeError = &Collected::Error;
        mVM.mPrint = &Collected::Print;
        // Constructing a machine empties the shared lists, including what an earlier machine left
        // in them.
        Collected::errors.clear();
        Collected::printed.clear();
    }

    Sqwrap::VM& vm() { return mVM; }
    HSQUIRRELVM handle() const { return mVM.Handle(); }

    // Runs the statements; their result (null without return).
    Sqwrap::Object Run(const std::string& code)
    {
        std::istringstream stream(code);
        Sqwrap::Function script = mVM.Compile(stream, "test.nut");
        EXPECT_FALSE(script.IsNull()) << code;
        // A failed EXPECT does not leave the method, so a script that did not compile gets here
        // too.
        if (!script.PushCall())
            return Sqwrap::Object();
        return script.Call(0);
    }
    Sqwrap::Object Eval(const std::string& expression) { return Run("return " + expression + ";"); }

    SQInteger Int(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        // Numeric covers floats as well as integers; a float is cut to its whole part, so 7 / 2.0
        // gives 3.
        EXPECT_TRUE(sq_isnumeric(value.Handle())) << expression;
        return sq_objtointeger(&value.Handle());
    }
    float Float(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_TRUE(sq_isnumeric(value.Handle())) << expression;
        return sq_objtofloat(&value.Handle());
    }
    std::string String(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_TRUE(sq_isstring(value.Handle())) << expression;
        // The type is tested again because EXPECT lets the method go on, and a std::string must
        // not be built from a null pointer.
        return sq_isstring(value.Handle()) ? sq_objtostring(&value.Handle()) : "";
    }
    // Runs code that must fail; the error text.
    std::string Error(const std::string& code)
    {
        // Clearing first makes the count below cover this run alone; the printed texts stay.
        Collected::errors.clear();
        Run(code);
        EXPECT_EQ(Collected::errors.size(), 1u) << code;
        return Collected::errors.empty() ? "" : Collected::errors.back();
    }

private:
    Sqwrap::VM mVM;
};

} // namespace sqwrap_test
