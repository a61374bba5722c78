// Shared by the fuzz targets of script class files (a level's script, a GUI widget's script):
// the file as the game reads it, under the class name the game asks for, and the game's
// script machine made afresh for each input.
#pragma once

#include "StartScript.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace fuzzinput {

// The input, and when it makes a class of another name (the sample's scripts name theirs
// after what they belong to), that class under `className` as well.
inline std::string ClassScript(const uint8_t* data, size_t size, const std::string& className)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t at = text.find("class ");
    if (at == std::string::npos)
        return text;
    size_t end = at + 6;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    const std::string name = text.substr(at + 6, end - at - 6);
    if (!name.empty() && name != className)
        text += "\nif (!(\"" + className + "\" in getroottable()) && (\"" + name + "\" in getroottable())) ::" +
                className + " <- ::" + name + ";\n";
    return text;
}

// The game's script machine with the game's script API, each outermost call given `budget`
// and errors kept rather than shown; the destructor deletes the machine.
class FreshScriptMachine {
public:
    explicit FreshScriptMachine(SQInteger budget)
    {
        StartScript(*Sqwrap::GetScriptVM());
        Sqwrap::GetScriptVM()->SetCallBudget(budget);
        Sqwrap::DeferScriptErrors(true);
    }
    ~FreshScriptMachine()
    {
        Sqwrap::TakeScriptErrors();
        Sqwrap::ForgetScriptErrors();
        Sqwrap::DeleteScriptVM();
    }
    FreshScriptMachine(const FreshScriptMachine&) = delete;
    FreshScriptMachine& operator=(const FreshScriptMachine&) = delete;
};

} // namespace fuzzinput
