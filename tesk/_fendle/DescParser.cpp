// The descriptor language: cutting a file into commands, commands into words and lists, definitions.
#include "tesk/_fendle/DescParser.h"

#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/TeskCommon.h"

namespace Fendle {

namespace {

// Lists nest at most this deep, so a hostile file cannot exhaust the stack.
constexpr int kMaxListDepth = 64;
// Elements one command may hold once its definitions are expanded. Definitions nest
// copies of earlier ones, so a few short lines could otherwise grow without bound; the
// largest font descriptors stay far below this.
constexpr size_t kMaxExpandedElements = 1u << 18;
// Read size of one block of a descriptor file.
constexpr size_t kReadBlock = 4096;

// Indexed by result code, so the order must match the codes. The range test in RunCommand keeps
// other values out of the table.
const char* const kResultTexts[] = {
    "", "", "Invalid Number of Parameters", "Invalid Parameters Format", "Literal Error",
    "Size Mismatch", "Parsing Error", "Missing Command", "Unlnown Command",
};

// A comma separates words just as white space does, so "a, b" and "a b" read alike. IsBlank leaves
// the comma out, because at the start of a command it belongs to the text.
bool IsSeparator(char c)
{
    return c == '\t' || c == '\n' || c == ' ' || c == ',';
}

bool IsBlank(char c)
{
    return c == '\t' || c == ' ' || c == '\n';
}

// Maps only a to z, whatever the locale, so names compare the same everywhere and the bytes of
// UTF-8 letters stay as they are.
std::string Upper(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

bool ReadWholeFile(const tesk::vfs::Path& path, std::string& text)
{
    PakFile* file = PakFOpen(path, "r");
    if (file == nullptr)
        return false;
    char block[kReadBlock];
    size_t got;
    while ((got = PakFRead(block, 1, sizeof(block), file)) > 0)
        text.append(block, got);
    PakFClose(file);
    return true;
}

} // namespace

// Succeeds only when each command ran and Lacking() has nothing to name. A fault can be reported
// although the load succeeds, as for a NUL byte. Definitions are not cleared here, so those made
// by an earlier load stay in force.
bool DescParser::LoadDescriptor(const tesk::vfs::Path& path)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    mFault = false;
    mCommandLine = mCommandColumn = 0;
    mCommandsRun = 0;
    bool loaded = RunDescriptorText(text);
    // A command can fail without giving a text, so this one makes sure that the refusal is still
    // reported with a place.
    if (!loaded && !mFault)
        NoteFault("the command fails", mCommandLine, mCommandColumn);
    // A file that defines nothing, or less than its reader needs, is refused: loaded, it
    // would give nothing to show.
    std::string lacking;
    if (loaded)
        lacking = mCommandsRun == 0 ? std::string("the file holds no command") : Lacking();
    if (!lacking.empty()) {
        loaded = false;
        NoteFault(lacking + "; it is not loaded", mEndLine, mEndColumn);
    }
    if (mFault) {
        std::string what = mFaultText;
        // Added only when reading broke off. A file read to its end but found lacking already has
        // its own ending.
        if (!loaded && lacking.empty())
            what += "; reading stops at this command";
        tesk::ReportContentError(tesk::ContentErrorAt(path.c_str(), mFaultLine, mFaultColumn, what).c_str());
    }
    return loaded;
}

void DescParser::Error(const std::string& text)
{
    mError = text;
    NoteFault(text, mCommandLine, mCommandColumn);
}

void DescParser::NoteFault(const std::string& text, int line, int column)
{
    // The first fault stays, as it is closest to the cause: after "Unterminated List", RunCommand
    // still passes on the general "Parsing Error", which changes mError but not the report.
    if (mFault)
        return;
    mFault = true;
    mFaultText = text;
    mFaultLine = line;
    mFaultColumn = column;
}

// Walks the text once and gathers characters in mCommand until the command ends. Quotes and
// escapes are followed only to know whether a semicolon or # counts; they stay in the text for
// ParseList. Without kSemicolonEndsCommand the whole file is one command.
bool DescParser::RunDescriptorText(const std::string& text)
{
    int line = 1;
    // Columns are counted as the XML readers count them: tabs reach every fourth column,
    // a UTF-8 sequence takes one.
    int column = 0;
    bool lineStart = true;
    bool commandStart = true;
    bool comment = false;
    bool doubleQuoted = false;
    bool singleQuoted = false;
    bool escaped = false;
    mCommand.clear();
    for (char c : text) {
        // Dropped before counting, so files with either kind of line end give the same text and
        // columns.
        if (c == '\r')
            continue;
        // From column 5 a tab leads to (5 / 4 + 1) * 4 = 8. Bytes of the form 10xxxxxx continue a
        // UTF-8 sequence and add nothing.
        if (c == '\n')
            column = 0;
        else if (c == '\t')
            column = (column / 4 + 1) * 4;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
        if (c == '\0')
            NoteFault("a NUL byte, which is no text", line, column);
        if (comment) {
            if (c == '\n') {
                comment = false;
                lineStart = true;
                ++line;
            }
            continue;
        }
        const bool quoted = doubleQuoted || singleQuoted;
        if (!quoted && (lineStart || commandStart) && IsBlank(c)) {
            if (c == '\n') {
                lineStart = true;
                ++line;
                if (!commandStart)
                    mCommand += c;
            }
            continue;
        }
        // Blanks before the # do not matter, since they leave lineStart set. After a semicolon on
        // the same line, # is ordinary text.
        if (!quoted && lineStart && c == '#') {
            comment = true;
            continue;
        }
        // Error reports where the command begins, so the place is taken at its first real
        // character.
        if (commandStart) {
            mCommandLine = line;
            mCommandColumn = column;
        }
        lineStart = commandStart = false;
        if (c == '\n') {
            lineStart = !quoted;
            ++line;
        } else if (escaped) {
            escaped = false;
        } else if (quoted && c == '\\') {
            escaped = true;
        } else if (c == '"' && !singleQuoted) {
            doubleQuoted = !doubleQuoted;
        } else if (c == '\'' && !doubleQuoted) {
            singleQuoted = !singleQuoted;
        } else if (c == ';' && !quoted && (mFlags & kSemicolonEndsCommand) != 0) {
            if (!RunCommand(mCommand))
                return false;
            mCommand.clear();
            commandStart = true;
            continue;
        }
        mCommand += c;
    }
    mEndLine = line;
    mEndColumn = column + 1;
    // The last command needs no semicolon. If only blanks and comments followed the last one,
    // mCommand is empty and counts as success.
    return RunCommand(mCommand);
}

bool DescParser::RunCommand(const std::string& command)
{
    if (command.empty())
        return true;
    int result = ParseCommand(command);
    if (result == kOk)
        return true;
    if (result >= kParameterCount && result <= kUnknownCommand)
        Error(kResultTexts[result]);
    return false;
}

// DEFINE is carried out here and other commands go to HandleCommand. Words at the top level arrive
// as written, because only nested lists are dereferenced; DEFINE relies on this to get its name
// unresolved.
int DescParser::ParseCommand(const std::string& text)
{
    ListDataElement list;
    size_t position = 0;
    mExpandedElements = 0;
    if (!ParseList(text, list, false, position))
        return kParsingError;
    // A command of nothing but separators is accepted but not counted, so a file of these is still
    // refused as empty.
    if (list.mElements.empty())
        return kOk;
    ++mCommandsRun;
    if (list.mElements[0]->IsList())
        return kMissingCommand;
    if (Upper(static_cast<SingleDataElement&>(*list.mElements[0]).mWord) != "DEFINE")
        return HandleCommand(list);
    if (list.mElements.size() != 3)
        return kParameterCount;
    const DataElement& name = *list.mElements[1];
    // Such a name could not be looked up later, since Dereference takes words that start this way
    // for literals.
    if (name.IsList() || StartsLikeLiteral(static_cast<const SingleDataElement&>(name).mWord))
        return kParameterFormat;
    // Stored in upper case, so Size and SIZE are one name, and a second DEFINE replaces the first.
    mDefinitions[Upper(static_cast<const SingleDataElement&>(name).mWord)] = std::move(list.mElements[2]);
    return kOk;
}

// Reads from position to the end of the text or, when nested, to just behind the closing bracket.
// Quote marks stay in the words so that strings can later be told from names. The text "a (b c) d"
// gives a word, a list of two words and a word.
bool DescParser::ParseList(const std::string& text, ListDataElement& list, bool nested, size_t& position)
{
    std::string word;
    bool doubleQuoted = false;
    bool singleQuoted = false;
    auto flushWord = [&] {
        if (!word.empty())
            list.mElements.push_back(std::make_unique<SingleDataElement>(std::move(word)));
        word.clear();
    };
    while (position < text.size()) {
        char c = text[position++];
        // Handled before quotes and separators, so an escaped space or bracket joins the word. A
        // backslash at the very end is dropped.
        if (c == '\\') {
            if (position < text.size())
                word += text[position++];
            continue;
        }
        // Only the kind of quote that opened the string closes it, so "it's" in double quotes
        // stays one word.
        if (doubleQuoted || singleQuoted) {
            if (c == '"' && doubleQuoted)
                doubleQuoted = false;
            else if (c == '\'' && singleQuoted)
                singleQuoted = false;
            word += c;
            continue;
        }
        if (IsSeparator(c)) {
            flushWord();
        } else if (c == '"' || c == '\'') {
            (c == '"' ? doubleQuoted : singleQuoted) = true;
            word += c;
        } else if (c == '(') {
            // A list must be set off from the word before it: "a (b)" is accepted, "a(b)" is not.
            if (!word.empty()) {
                Error("Unexpected List Start");
                return false;
            }
            auto nestedList = std::make_unique<ListDataElement>();
            if (!ParseNestedList(text, *nestedList, position))
                return false;
            list.mElements.push_back(std::move(nestedList));
        } else if (c == ')') {
            flushWord();
            if (!nested) {
                Error("Unexpected List End");
                return false;
            }
            return true;
        } else {
            word += c;
        }
    }
    if (singleQuoted || doubleQuoted) {
        Error(singleQuoted ? "Unterminated Single Quotes" : "Unterminated Double Quotes");
        return false;
    }
    flushWord();
    if (nested) {
        Error("Unterminated List");
        return false;
    }
    return true;
}

bool DescParser::ParseNestedList(const std::string& text, ListDataElement& list, size_t& position)
{
    if (mListDepth >= kMaxListDepth) {
        Error("Unexpected List Start");
        return false;
    }
    // Raised and lowered around the recursion whether it succeeds or fails, so the next command
    // starts at depth 0 again. Inner lists are dereferenced as they close, before the list around
    // them.
    ++mListDepth;
    bool parsed = ParseList(text, list, true, position) && Dereference(list);
    --mListDepth;
    return parsed;
}

bool DescParser::Dereference(ListDataElement& list)
{
    for (std::unique_ptr<DataElement>& element : list.mElements) {
        if (element->IsList())
            continue;
        std::string& word = static_cast<SingleDataElement&>(*element).mWord;
        if (word.empty())
            continue;
        if (word[0] == '"' || word[0] == '\'') {
            word = Unquote(word);
        } else if (!StartsLikeLiteral(word)) {
            const DataElement* definition = FindDefinition(Upper(word));
            if (definition == nullptr) {
                Error("Unable to Dereference \"" + word + "\"");
                return false;
            }
            // With 10 elements left the limit is 11, so an overrun shows without walking a huge
            // tree to its end. The subtraction cannot wrap, because a total above the maximum has
            // already ended the command.
            mExpandedElements += ElementCount(*definition, kMaxExpandedElements - mExpandedElements + 1);
            if (mExpandedElements > kMaxExpandedElements) {
                Error("Definitions Expand Too Far");
                return false;
            }
            // Copied, since the definition may be used again. The reference word points into the
            // old element and must not be used after this.
            element = definition->Clone();
        }
    }
    return true;
}

// The elements of a tree, counted until the count passes `limit`.
size_t DescParser::ElementCount(const DataElement& element, size_t limit)
{
    if (!element.IsList())
        return 1;
    // A list counts itself as well: (a (b c)) makes 5.
    size_t count = 1;
    for (const std::unique_ptr<DataElement>& child : static_cast<const ListDataElement&>(element).mElements) {
        // Must come before the subtraction below, which would wrap if the count were above the
        // limit.
        if (count > limit)
            break;
        count += ElementCount(*child, limit - count);
    }
    return count;
}

// Expects the name in upper case. The result is null for an unknown name, and otherwise still
// belongs to mDefinitions.
const DataElement* DescParser::FindDefinition(const std::string& upperName) const
{
    auto found = mDefinitions.find(upperName);
    return found != mDefinitions.end() ? found->second.get() : nullptr;
}

bool DescParser::StartsLikeLiteral(const std::string& word)
{
    if (word.empty())
        return false;
    char c = word[0];
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '"' || c == '\'';
}

// Takes off the outer quotes and turns a doubled mark into one: 'it''s' becomes it's. Words
// without a leading quote come back unchanged.
std::string DescParser::Unquote(const std::string& word)
{
    if (word.empty() || (word[0] != '"' && word[0] != '\''))
        return word;
    const char quote = word[0];
    // The size test keeps a lone quote mark from being taken for both the opening and the closing
    // one.
    size_t end = word.size() >= 2 && word.back() == quote ? word.size() - 1 : word.size();
    std::string inner;
    for (size_t i = 1; i < end; ++i) {
        inner += word[i];
        if (word[i] == quote && i + 1 < end && word[i + 1] == quote)
            ++i;
    }
    return inner;
}

} // namespace Fendle
