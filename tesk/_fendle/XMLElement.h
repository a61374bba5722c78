// One node read by the XML pull parser: a start or end tag, text, a comment or an instruction.
#pragma once

#include "tesk/core/nstd_string.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Fendle {

class XMLParser;

class XMLElement {
public:
    enum Type : int {
        kNone = 0,
        kStartTag = 1,
        kEndTag = 2,
        kText = 3,
        kInstruction = 4,
        kComment = 5,
    };

    struct Attribute {
        nstd::string name;
        nstd::string value;
    };

    // The attributes of one tag in the order of their first appearance.
    class AttributeList {
    public:
        // Fixed room: no content tag comes near this many attributes.
        static constexpr int kCapacity = 32;

        AttributeList() = default;

        int Size() const { return mCount; }
        const Attribute& At(int i) const { return mItems[i]; }
        const Attribute* begin() const { return mItems.data(); }
        const Attribute* end() const { return mItems.data() + mCount; }

        void Clear();
        // Also marks the name asked for, found or not (tesk/core/ContentElements.h).
        const Attribute* Find(const char* name) const;
        // Marks the attribute of that name (every one: null) passed over on purpose.
        void PassOver(const char* name) const;
        // Whether a reader asked for the i-th attribute or passed it over.
        bool Asked(int i) const { return (mAsked >> i) & 1u; }
        // The names a reader asked for, found or not, in their order; at most kCapacity of them.
        const std::vector<std::string>& AskedNames() const { return mAskedNames; }
        // A name given again takes the new value in its old place. False when the list is full.
        bool Set(const nstd::string& name, const nstd::string& value);

    private:
        std::array<Attribute, kCapacity> mItems;
        int mCount = 0;
        mutable uint32_t mAsked = 0;
        mutable std::vector<std::string> mAskedNames;
    };

    XMLElement() = default;

    int GetType() const { return mType; }
    // The path of the open elements when the node was read, names joined with "/".
    const nstd::string& GetSection() const { return mSection; }
    // The tag name of a start or end tag, the text of a text node, else empty.
    const nstd::string& GetValue() const { return mValue; }
    const AttributeList& GetAttributes() const { return mAttributes; }

    // Exact name match; null when the tag has no such attribute. Either way the name counts as
    // asked for: the start-tag readers of content files tell the attributes never asked for.
    const nstd::string* FindAttribute(const char* name) const;
    // The attribute's value, or an empty string.
    nstd::string GetAttribute(const char* name) const;

    // The line of a start tag in its file; 0 for an element made by hand.
    int Line() const { return mLine; }

private:
    friend class XMLParser;

    // Kept only while the completeness check's log is open (tesk/core/ContentNames.h).
    std::string mFile;
    int mLine = 0;
    int mType = kNone;
    nstd::string mSection;
    nstd::string mValue;
    AttributeList mAttributes;
};

} // namespace Fendle
