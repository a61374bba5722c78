// Ovek::AnyProperties: an ordered bag of named, typed values with case-insensitive keys.
#pragma once

#include <boost/any.hpp>

#include "tesk/core/DLinkedBase.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace VFS {
class IOArchive;
}

namespace Ovek {

// Entries keep the order in which their keys were first stored. Keys compare without
// regard to ASCII letter case, and an entry keeps the letter case its key was first
// stored with, so two keys never differ by letter case alone. A value is read back only
// as the exact type it was stored with: an int is not a float.
class AnyProperties {
public:
    struct Entry : DLinkedBase {
        nstd::string key;
        boost::any value;
    };

    AnyProperties() = default;
    AnyProperties(const AnyProperties&) = delete;
    AnyProperties& operator=(const AnyProperties&) = delete;
    virtual ~AnyProperties();

    // Reads the children of the archive's current section as typed properties: the tag
    // name is the key, the first type attribute of "float", "int", "point", "rect",
    // "bool", "text", "texts" gives the value, else the element's own text.
    virtual void Load(VFS::IOArchive& archive);

    // The first entry whose key matches, or null.
    Entry* Find(const char* key) const;
    Entry* Find(const nstd::string& key) const { return Find(key.c_str()); }
    // The value of the matching entry; a new entry with an empty value is appended when
    // none matches.
    boost::any& operator[](const char* key);
    boost::any& operator[](const nstd::string& key) { return (*this)[key.c_str()]; }
    // Copies, after the existing entries and in other's order, every entry whose key
    // this bag lacks; existing keys keep their values.
    void Inherit(const AnyProperties& other);
    void Clear();

    // The stored value of exactly type T, or null when the key is absent or holds
    // another type.
    template <class T>
    const T* GetIf(const char* key) const
    {
        const Entry* entry = Find(key);
        return entry != nullptr ? boost::any_cast<T>(&entry->value) : nullptr;
    }

    // Typed getters: the stored value, or the default when the key is absent, empty or
    // of another type.
    float GetFloat(const char* key, float defaultValue) const { return GetOr(key, defaultValue); }
    int GetInt(const char* key, int defaultValue) const { return GetOr(key, defaultValue); }
    bool GetBool(const char* key, bool defaultValue) const { return GetOr(key, defaultValue); }
    nstd::string GetString(const char* key, const nstd::string& defaultValue) const
    {
        return GetOr(key, defaultValue);
    }
    Fendle::TPoint<int> GetPoint(const char* key, Fendle::TPoint<int> defaultValue) const
    {
        return GetOr(key, defaultValue);
    }
    Fendle::TRect<int> GetRect(const char* key, Fendle::TRect<int> defaultValue) const
    {
        return GetOr(key, defaultValue);
    }
    // A stored texts value, or null.
    const tesk::vector<nstd::string>* GetTexts(const char* key) const
    {
        return GetIf<tesk::vector<nstd::string>>(key);
    }

    // Entries in order, for walking the bag.
    const Entry* First() const;
    const Entry* Next(const Entry* entry) const;
    int Size() const;

private:
    template <class T>
    T GetOr(const char* key, const T& defaultValue) const
    {
        const T* value = GetIf<T>(key);
        return value != nullptr ? *value : defaultValue;
    }

    // Reads one child element as a typed value; the archive stands on that element.
    void LoadValue(VFS::IOArchive& archive);

    DLinkedBase mEntries;
};

} // namespace Ovek
