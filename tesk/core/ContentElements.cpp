// Telling the elements no reader takes.
#include "tesk/core/ContentElements.h"

#include "tesk/core/ContentErrors.h"

#include <algorithm>
#include <cctype>

namespace tesk {

namespace {

// Builds the reports for elements and attributes that a reader did not take, and answers from a
// rule table which elements it does take. A Report function joins kind, file, line and names into
// a key and hands it, with the finished text, to ReportContentErrorOnce, which drops a key it has
// kept. The text comes from the matching NotRead function, which offers the candidates ranked by
// edit distance.
char Lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Letters to change, insert or drop to make one name the other (letter case ignored); names are
// short, and longer ones are cut, so that no content makes this slow.
std::size_t Distance(std::string_view a, std::string_view b)
{
    constexpr std::size_t kLongest = 64;
    a = a.substr(0, kLongest);
    b = b.substr(0, kLongest);
    // One row of the edit-distance table is enough: before pass i, row[j] holds the cost of
    // turning the first i - 1 letters of a into the first j letters of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before row[j] is overwritten, as it becomes the next column's diagonal. For
            // "Pos" against "Pose" the last row is 3, 2, 1, 0, 1, so the distance is 1.
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({change, above + 1, row[j - 1] + 1});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::vector<std::string> NearestNames(std::string_view name, const std::vector<std::string>& candidates,
                                      std::size_t most)
{
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const std::string& candidate : candidates) {
        // Checked against the names already kept, so of "Pos" and "pos" the spelling given first
        // stays.
        if (candidate.empty() ||
            std::any_of(ranked.begin(), ranked.end(), [&](const auto& kept) { return SameNoCase(kept.second, candidate); }))
            continue;
        ranked.emplace_back(Distance(name, candidate), candidate);
    }
    // A stable sort, so that candidates at equal distance stay in the caller's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && i < most; ++i)
        names.push_back(std::move(ranked[i].second));
    return names;
}

namespace {

// " (it may be: A, B, C)" with the names nearest to name; nothing when there are none.
void OfferNames(std::string& what, std::string_view name, const std::vector<std::string>& candidates)
{
    const std::vector<std::string> names = NearestNames(name, candidates);
    if (names.empty())
        return;
    what += " (it may be: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            what += ", ";
        what += names[i];
    }
    what += ')';
}

} // namespace

std::string ElementNotRead(std::string_view file, int line, std::string_view element, std::string_view parent,
                           const std::vector<std::string>& candidates)
{
    std::string what = "element \"";
    what += element;
    what += parent.empty() ? "\" is not read at the top of the file" : "\" is not read in \"";
    if (!parent.empty()) {
        what += parent;
        what += '"';
    }
    OfferNames(what, element, candidates);
    // The cut falls on the whole text, so when names are very long the offered ones at the end are
    // lost first.
    return CutErrorText(ContentErrorAt(file, line, 0, what));
}

std::string AttributeNotRead(std::string_view file, int line, std::string_view attribute, std::string_view element,
                             const std::vector<std::string>& candidates)
{
    std::string what = "attribute \"";
    what += attribute;
    what += "\" is not read in \"";
    what += element;
    what += '"';
    OfferNames(what, attribute, candidates);
    return CutErrorText(ContentErrorAt(file, line, 0, what));
}

namespace {

// What one report is told once by: its kind, the file, the line and the two names.
std::string TellingKey(std::string_view kind, std::string_view file, int line, std::string_view name,
                       std::string_view within)
{
    const std::string lineText = std::to_string(line);
    std::string key(kind);
    for (const std::string_view part : {file, std::string_view(lineText), name, within}) {
        key += '\0';
        key += part;
    }
    return key;
}

} // namespace

bool ReportAttributeNotRead(std::string_view file, int line, std::string_view attribute, std::string_view element,
                            const std::vector<std::string>& candidates)
{
    // A bad word or number already told at this line accounts for attributes left unread there.
    // The mark is kept by file and line, so it silences every attribute reported at that line.
    if (WordToldAt(file, line))
        return false;
    std::string key = TellingKey("attribute", file, line, attribute, element);
    return ReportContentErrorOnce(std::move(key), AttributeNotRead(file, line, attribute, element, candidates));
}

bool ReportElementNotRead(std::string_view file, int line, std::string_view element, std::string_view parent,
                          const std::vector<std::string>& candidates)
{
    std::string key = TellingKey("element", file, line, element, parent);
    return ReportContentErrorOnce(std::move(key), ElementNotRead(file, line, element, parent, candidates));
}

bool ElementRules::Takes(std::string_view parent, std::string_view element) const
{
    // A "*" rule matches the empty parent too, so its element is also taken at the top of the
    // file.
    return std::any_of(mRules.begin(), mRules.end(), [&](const ElementRule& rule) {
        return element == rule.element && (std::string_view(rule.parent) == "*" || parent == rule.parent);
    });
}

// Uses the same parent test as Takes. An element listed both under the parent and under "*" comes
// out twice; NearestNames drops the repeat.
std::vector<std::string> ElementRules::In(std::string_view parent) const
{
    std::vector<std::string> names;
    for (const ElementRule& rule : mRules)
        if (std::string_view(rule.parent) == "*" || parent == rule.parent)
            names.emplace_back(rule.element);
    return names;
}

} // namespace tesk
