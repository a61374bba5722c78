// Fendle::DescParser: reads descriptor files: commands, words, nested lists and named definitions.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tesk/_fendle/ListDataElement.h"
#include "tesk/_fendle/SingleDataElement.h"
#include "tesk/core/Path.h"

namespace Fendle {

class DescParser {
public:
    // Result codes of a command.
    enum Result : int {
        kOk = 0,
        kReported = 1,  // the command reported its own text
        kParameterCount = 2,
        kParameterFormat = 3,
        kLiteralError = 4,
        kSizeMismatch = 5,
        kParsingError = 6,
        kMissingCommand = 7,
        kUnknownCommand = 8,
    };
    // Flag: ";" ends a command.
    static constexpr int kSemicolonEndsCommand = 1;

    explicit DescParser(int flags) : mFlags(flags) {}
    virtual ~DescParser() = default;

    // False when the file does not open, a command failed (reading stops at that command),
    // the file holds no command at all (it is empty or only comments), or it defines less
    // than its reader needs (Lacking). A file that opens but holds a fault (a command that
    // fails, a text a command reports and reads on from, a NUL byte, no command, what is
    // lacking) is reported once as a content error (tesk::ReportContentError) naming the
    // file and the line and column of the command with the first fault (of the file's end
    // for what it lacks). A missing file is left to the caller.
    bool LoadDescriptor(const tesk::vfs::Path& path);
    int ParseCommand(const std::string& text);
    // Parses from position onwards; a nested parse returns after its closing ")".
    bool ParseList(const std::string& text, ListDataElement& list, bool nested, size_t& position);

    const std::string& ErrorText() const { return mError; }
    int CommandLine() const { return mCommandLine; }
    // The definition of an upper-case name, or null.
    const DataElement* FindDefinition(const std::string& upperName) const;

    static bool StartsLikeLiteral(const std::string& word);
    // Removes the outer quotes; a doubled quote character inside stands for one.
    static std::string Unquote(const std::string& word);

protected:
    virtual int HandleCommand(ListDataElement& command) = 0;
    // Keeps the text; the first of a file's texts is what its report says.
    virtual void Error(const std::string& text);
    // After every command ran: what the file failed to define that its reader cannot go
    // without, in words for the author; empty when nothing is lacking.
    virtual std::string Lacking() const { return {}; }

private:
    bool RunDescriptorText(const std::string& text);
    bool RunCommand(const std::string& command);
    bool Dereference(ListDataElement& list);
    static size_t ElementCount(const DataElement& element, size_t limit);
    bool ParseNestedList(const std::string& text, ListDataElement& list, size_t& position);

    void NoteFault(const std::string& text, int line, int column);

    int mFlags;
    std::string mError;
    int mCommandLine = 0;
    int mCommandColumn = 0;
    // Commands with words that ran, and the place after the file's last character.
    int mCommandsRun = 0;
    int mEndLine = 0;
    int mEndColumn = 0;
    // The first fault of the file being read: its text and place.
    bool mFault = false;
    std::string mFaultText;
    int mFaultLine = 0;
    int mFaultColumn = 0;
    std::string mCommand;
    int mListDepth = 0;
    // Elements copied from definitions into the command being read.
    size_t mExpandedElements = 0;
    std::map<std::string, std::unique_ptr<DataElement>> mDefinitions;
};

} // namespace Fendle
