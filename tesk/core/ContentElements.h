// Elements that no reader takes: every element of a content file is taken by the reader of its
// parent, or told once, at its line, naming it, its parent and the file, in one wording:
//
//     <file>, line <L>: element "<Name>" is not read in "<Parent>" (it may be: A, B, C)
//
// and the reader goes on without it (nor anything inside it). The names it may be are those the
// reader asked for in that parent: the dispatch table of its element loop.
//
// The archive reader (VFS::LoaderXml) marks each element a reader enters by name, finds with
// isTag, reads as a tag or takes on purpose (IOArchive::TakeSection, PassOverChildren); when a
// taken section is left, each direct child never taken is told. The start-tag reader of the
// game's small files (ContentXmlReader) is given a table of the elements it takes by parent
// (`ElementRule`) and tells each start tag outside it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

// Most elements a reader keeps to tell once its reading ends; past it the rest are not told.
inline constexpr std::size_t kMostUnreadKept = 4096;
// Most names a report offers.
inline constexpr std::size_t kMostElementsOffered = 8;

// The names nearest to name first (fewest letters to change, letter case ignored), then in
// their order; duplicates (letter case ignored) dropped; at most most of them.
std::vector<std::string> NearestNames(std::string_view name, const std::vector<std::string>& candidates,
                                      std::size_t most = kMostElementsOffered);

// The report's text. parent: the parent element's name; an empty one is the file's top level.
std::string ElementNotRead(std::string_view file, int line, std::string_view element, std::string_view parent,
                           const std::vector<std::string>& candidates);

// Reports it as a content error, once per run for one file, line, element and parent (a file read again
// tells it no second time; ForgetNamesTold forgets it). Any thread. Returns whether it was told
// now.
bool ReportElementNotRead(std::string_view file, int line, std::string_view element, std::string_view parent,
                          const std::vector<std::string>& candidates);

// Attributes that no reader asks for, the same way: each attribute of an element a reader took
// that no reader asked for (present or not) is told once, at the element's line, in one wording:
//
//     <file>, line <L>: attribute "<name>" is not read in "<Element>" (it may be: a, b, c)
//
// the names it may be those the reader asked for in that element; the reader goes on without it.
// The archive reader marks each attribute entered by name (IOArchive::enterAttrib) or passed over
// on purpose (IOArchive::PassOverAttribute) and tells the rest when its reading ends; the start-tag
// readers mark each attribute looked up on the tag (Fendle::XMLElement) and tell the rest when
// they move on.
std::string AttributeNotRead(std::string_view file, int line, std::string_view attribute, std::string_view element,
                             const std::vector<std::string>& candidates);
bool ReportAttributeNotRead(std::string_view file, int line, std::string_view attribute, std::string_view element,
                            const std::vector<std::string>& candidates);

// One element a start-tag reader takes: its name inside a parent of that name ("" for the
// file's top level; "*" for any parent). Names compare with letter case, as those readers do.
struct ElementRule {
    const char* parent;
    const char* element;
};

// The elements a start-tag reader takes, by parent.
class ElementRules {
public:
    ElementRules() = default;
    ElementRules(std::initializer_list<ElementRule> rules) : mRules(rules) {}

    bool Empty() const { return mRules.empty(); }
    bool Takes(std::string_view parent, std::string_view element) const;
    // The elements it takes in that parent.
    std::vector<std::string> In(std::string_view parent) const;

private:
    std::vector<ElementRule> mRules;
};

} // namespace tesk
