// The program's script machine with the game's script API, for the level script tests:
// runtime errors are collected, expressions evaluated in the root table.
#pragma once

#include "GAME/Level_Board.h"
#include "StartScript.h"
#include "sqwrap/Function.h"
#include "sqwrap/VM.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace scripttest {

// A deadline only as a safety net, for a test whose call the budget or the test itself ends:
// far past what any call takes under the sanitizers on a busy machine, so that the deadline
// never decides a test that is not about it.
inline constexpr SQInteger kDeadlineNetMs = 60000;

inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

// The game's script start on the program's machine; errors are kept instead of shown.
class GameScript {
public:
    GameScript()
    {
        StartScript(*Sqwrap::GetScriptVM());
        Sqwrap::GetScriptVM()->mRuntimeError = [](const char* text) { Errors().emplace_back(text); };
        Errors().clear();
    }
    ~GameScript()
    {
        Level_Board::SetScriptMaker(nullptr);
        Sqwrap::DeleteScriptVM();
    }
    GameScript(const GameScript&) = delete;
    GameScript& operator=(const GameScript&) = delete;

    Sqwrap::Object Run(const std::string& code)
    {
        std::istringstream stream(code);
        Sqwrap::Function script = Sqwrap::GetScriptVM()->Compile(stream, "test.nut");
        EXPECT_FALSE(script.IsNull()) << code;
        if (!script.PushCall())
            return Sqwrap::Object();
        return script.Call(0);
    }
    Sqwrap::Object Eval(const std::string& expression) { return Run("return " + expression + ";"); }
    float Float(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_TRUE(sq_isnumeric(value.Handle())) << expression;
        return sq_isnumeric(value.Handle()) ? sq_objtofloat(&value.Handle()) : -12345.0f;
    }
    long long Int(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_EQ(sq_type(value.Handle()), OT_INTEGER) << expression;
        return sq_isnumeric(value.Handle()) ? sq_objtointeger(&value.Handle()) : -12345;
    }
    std::string String(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_TRUE(sq_isstring(value.Handle())) << expression;
        return sq_isstring(value.Handle()) ? sq_objtostring(&value.Handle()) : "<not a string>";
    }
    bool Bool(const std::string& expression)
    {
        Sqwrap::Object value = Eval(expression);
        EXPECT_EQ(sq_type(value.Handle()), OT_BOOL) << expression;
        return sq_type(value.Handle()) == OT_BOOL && sq_objtobool(&value.Handle());
    }
    // Runs code that must raise one script error; its text.
    std::string Error(const std::string& code)
    {
        Errors().clear();
        Run(code);
        EXPECT_EQ(Errors().size(), 1u) << code;
        return Errors().empty() ? std::string() : Errors().back();
    }
};

} // namespace scripttest
