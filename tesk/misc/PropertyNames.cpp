// The properties whose values are names.
#include "tesk/misc/PropertyNames.h"

#include <mutex>
#include <vector>

namespace tesk {

namespace {

// Keeps one table from property keys to the kind and scope of the names their values hold:
// DeclarePropertyName writes it and DeclaredPropertyName searches it, both holding gLock for the
// whole walk.
struct Declared {
    const char* key;
    const NameKind* kind;
    // The table keeps the pointer, as it does for key and kind, so the text must live as long as
    // the program.
    const char* scope;
};

std::mutex gLock;
std::vector<Declared>& Table()
{
    // Allocated once and not deleted, so it stays usable while other static objects are destroyed.
    static std::vector<Declared>* table = new std::vector<Declared>();
    return *table;
}

bool SameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void DeclarePropertyName(const char* key, const NameKind& kind, const char* scope)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (Declared& entry : Table())
        if (SameKey(entry.key, key)) {
            // Declaring a key again replaces its kind and scope, so no key has two entries.
            entry.kind = &kind;
            entry.scope = scope;
            return;
        }
    Table().push_back({key, &kind, scope});
}

const NameKind* DeclaredPropertyName(std::string_view key, const char*& scope)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (const Declared& entry : Table())
        if (SameKey(entry.key, key)) {
            scope = entry.scope;
            return entry.kind;
        }
    // scope keeps whatever the caller had in it.
    return nullptr;
}

} // namespace tesk
