// One node read by the XML pull parser and its attribute list.
#include "tesk/_fendle/XMLElement.h"

#include "tesk/core/ContentNames.h"

#include <algorithm>
#include <cstring>

namespace Fendle {

void XMLElement::AttributeList::Clear()
{
    // Slots from mCount up are still default-made, so only the filled ones need resetting. The
    // asked marks belong to slot positions and go with them, or the next tag's attributes would
    // look asked for.
    for (int i = 0; i < mCount; ++i)
        mItems[i] = Attribute();
    mCount = 0;
    mAsked = 0;
    mAskedNames.clear();
}

const XMLElement::Attribute* XMLElement::AttributeList::Find(const char* name) const
{
    // Recorded before the lookup so that misses count too. A repeated name, or one past the 32nd,
    // is left off this list, but the lookup below still runs.
    if (name && int(mAskedNames.size()) < kCapacity &&
        std::find(mAskedNames.begin(), mAskedNames.end(), name) == mAskedNames.end())
        mAskedNames.emplace_back(name);
    for (int i = 0; i < mCount; ++i) {
        if (nstd::EqualsCStr(mItems[i].name, name)) {
            // Bit i stands for slot i, so the third attribute sets 1u << 2 = 4. The 32 bits of
            // mAsked just cover kCapacity.
            mAsked |= 1u << i;
            return &mItems[i];
        }
    }
    return nullptr;
}

void XMLElement::AttributeList::PassOver(const char* name) const
{
    for (int i = 0; i < mCount; ++i)
        if (!name || nstd::EqualsCStr(mItems[i].name, name))
            mAsked |= 1u << i;
}

bool XMLElement::AttributeList::Set(const nstd::string& name, const nstd::string& value)
{
    for (int i = 0; i < mCount; ++i) {
        if (mItems[i].name == name) {
            mItems[i].value = value;
            return true;
        }
    }
    // Tested after the name search, so a full list still takes a new value for a name it holds.
    if (mCount == kCapacity)
        return false;
    mItems[mCount++] = Attribute{name, value};
    return true;
}

const nstd::string* XMLElement::FindAttribute(const char* name) const
{
    tesk::NoteValueRead(std::string_view(mValue.c_str(), mValue.size()), name, mFile, mLine);
    const Attribute* attribute = mAttributes.Find(name);
    // Points into this element's own list, so it must not be used after the element is read into
    // again.
    return attribute ? &attribute->value : nullptr;
}

nstd::string XMLElement::GetAttribute(const char* name) const
{
    const nstd::string* value = FindAttribute(name);
    return value ? *value : nstd::string();
}

} // namespace Fendle
