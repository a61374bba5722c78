// Reading one of the game's small XML files a start tag at a time: the loop that the readers of
// settings, structure, locations, hints, tasks, photos and find lists share.
#pragma once

#include "tesk/_fendle/XMLElement.h"
#include "tesk/_fendle/XMLParser.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/ContentElements.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentXmlReader {
public:
    // False when the file is missing or too small to hold a document (nothing is reported:
    // the callers decide whether the file may be absent).
    bool Open(const tesk::vfs::Path& file);
    // The same for a file the game needs: a missing one is reported as "<file>: the <what> is
    // missing".
    bool OpenTelling(const tesk::vfs::Path& file, const char* what);
    // The elements the reader takes, by parent (tesk/core/ContentElements.h): its element loop's
    // dispatch table. Each start tag outside them is told once at its line, with the elements
    // its parent may hold, and neither it nor anything inside it reaches the reader. Elements
    // the reader passes over on purpose (read by another reader, or in another edition) are
    // declared too.
    // So are the attributes of each start tag reached that the reader never looked up on it
    // (found or not; Fendle::XMLElement), at the tag's line, with the names it looked up;
    // one passed over on purpose is marked so (PassOverAttribute).
    // They are told once the reading ends (at the end of the file, or as TellLacking or the
    // reader's end is reached), unless the file was told not sound.
    void Takes(tesk::ElementRules rules) { mRules = std::move(rules); }
    ~ContentXmlReader();
    // Moves to the next start tag the reader takes; false at the end of the file. A file that
    // breaks off ends the reading there: the parser has reported it (file, line and column), so
    // only Failed tells the caller.
    bool NextStartTag();
    // The file broke off before its end: what was read is all there is.
    bool Failed() const { return mParser.HasFailed(); }
    // The start tag reached: its name (GetValue), attributes and the names of the elements
    // around it (GetSection, "Outer/Inner").
    const Fendle::XMLElement& Element() const { return mElement; }
    // The start tag's attribute of that name (every one: null) is read elsewhere or not wanted.
    void PassOverAttribute(const char* name) const { mElement.GetAttributes().PassOver(name); }
    // The line the reading stands on, for the callers' own reports.
    int Line() const { return mParser.GetCurrentLineNum(); }
    // The start tag's attribute (empty when absent) and the kind of what it names: a name is
    // recorded with the file and the line for the resolver (tesk/core/ContentNames.h);
    // tesk::kText reads a text that names nothing. scope: where the name must be found when
    // that is not the reader's own place.
    // tesk::kNumber reads numbers (a number or a list of them): a text that is not (a word, a
    // letter glued to a number: "3x") is told once at the file and the line with the text, and
    // given as it is; the reader keeps its default for what it cannot read.
    nstd::string Attribute(const char* name, const tesk::NameKind& kind, std::string_view scope = {}) const;
    // The same for numbers, null when the attribute is absent.
    const nstd::string* FindNumbers(const char* name) const;
    // The start tag's attribute that the code compares with fixed words: one that is none of
    // them is told at the file and the line (tesk::Words); the word read either way.
    nstd::string Word(const char* name, const tesk::Words& words) const;
    // A flag written "true" or "false": absent is fallback; another word is told and
    // is fallback too.
    bool Flag(const char* name, bool fallback) const;
    // After the reading, for a file that held nothing of what its reader needs (no root
    // element, or none of the entries it is read for): tells "<file>, line L, column C: the
    // <what> holds no <needed>" at the end of the file, unless the parser has told a fault of
    // this opening (a file without any element among them, markup read past), so that the
    // file is named once.
    void TellLacking(const char* what, const char* needed);

private:
    void TellNotNumbers(const char* name, const nstd::string& value) const;

    Fendle::XMLParser mParser;
    Fendle::XMLElement mElement;
    // Tells the elements not read, unless the file was told not sound.
    void TellUnread();

    // An element outside the rules, told when the reading ends.
    struct Unread {
        int line;
        std::string name;
        std::string parent;
    };
    tesk::ElementRules mRules;
    std::vector<Unread> mUnread;
    // Whether the reader holds the start tag given to it last.
    bool mHolding = false;
    bool mTopUnread = false;
    // The path ("Outer/Inner") of the element told as not read, while its content is passed.
    std::string mPassing;
};

// Opens a content file the game needs with the open flags; a missing one is reported as a
// content error, "<file>: the <what> is missing", and the stream is empty.
std::shared_ptr<std::istream> OpenContentTelling(const tesk::vfs::Path& file, uint32_t flags, const char* what);

// Opens a file of strings or settings the game needs in the parser; a missing one is reported
// as "<file>: the <what> is missing" (one the parser finds damaged it has told itself).
bool OpenParserTelling(Fendle::XMLParser& parser, const tesk::vfs::Path& file, const char* what);

// Reads the scene file with the resource manager's ids. A file that is missing or holds no
// scene is reported as a content error naming it, with what it was wanted for; one that does
// not parse has been reported by the reader. Null in every such case.
Ovek::SGxNodePtr LoadSceneTelling(const tesk::vfs::Path& file, const char* what);
