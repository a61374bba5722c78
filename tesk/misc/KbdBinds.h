// tesk::KbdBinds: keys and typed key sequences bound to commands of the command channel.
#pragma once

#include <cstdint>
#include <map>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "tesk/core/ContentNames.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"

namespace VFS {
class IOArchive;
}

namespace tesk {

// Modifier bits of a key code.
enum KeyModifier : uint32_t {
    kKeyUp = 1,  // a release; the application passes none, so such bindings never fire
    kKeyShift = 2,
    kKeyAlt = 4,
    kKeyCtrl = 8,
    kKeyMeta = 16,
};

// Category 31 holds the developer bindings: they fire only in developer mode.
constexpr int kDeveloperCategory = 31;

// The one registry: the constructor makes it the instance, the destructor withdraws it.
class KbdBinds {
public:
    class Action : public Ovek::GCRefable {
    public:
        // The file priority p runs first when high: it is kept as clamp(100 - p, 0, 200).
        Action(const nstd::string& id, const nstd::string& info, int category, int priority,
               const boost::function<void()>& callback);

        const nstd::string& Id() const { return mId; }
        const nstd::string& Info() const { return mInfo; }
        uint32_t GroupBit() const { return mGroupBit; }
        int Priority() const { return mPriority; }
        const boost::function<void()>& Callback() const { return mCallback; }

    private:
        nstd::string mId;
        nstd::string mInfo;
        uint32_t mGroupBit;
        int mPriority;
        boost::function<void()> mCallback;
    };
    using ActionPtr = boost::intrusive_ptr<Action>;

    KbdBinds();
    KbdBinds(const KbdBinds&) = delete;
    KbdBinds& operator=(const KbdBinds&) = delete;
    ~KbdBinds();

    // With an action: replaces the bindings of the same id on the key code (key and
    // modifiers; 0 for none) and on the sequence (empty for none), then adds it. Without
    // one: removes every binding of that key code and of that sequence.
    void Bind(const ActionPtr& action, uint32_t code, const nstd::string& sequence);
    // One key press: fires the bindings of exactly this key and modifier set whose
    // category is active, then the sequence that the recently typed keys spell.
    void OnKey(uint32_t key, uint32_t modifiers);

    size_t KeyBindingCount() const { return mKeys.size(); }
    size_t SequenceBindingCount() const { return mSequences.size(); }

private:
    // Typed keys are kept while each follows the previous within this many milliseconds.
    static constexpr uint32_t kSequenceGapMs = 800;
    static constexpr int kMaxTyped = 8;

    void BindKey(const ActionPtr& action, uint32_t code);
    void BindSequence(const ActionPtr& action, const nstd::string& sequence);
    void FireKey(uint32_t code, uint32_t activeGroups);
    void TypeKey(uint32_t key, uint32_t elapsed);
    void FireSequence();

    uint32_t mLastKeyTime = 0;
    char mTyped[kMaxTyped + 1] = {};
    int mTypedCount = 0;
    uint32_t mGroupMask = 0;
    std::multimap<uint32_t, ActionPtr> mKeys;
    std::multimap<nstd::string, ActionPtr> mSequences;
};

// The registry, or null before start-up created it.
KbdBinds* GetKbdBinds();

// Key text such as "CTRL SHIFT F5" to key << 16 | modifiers << 8; 0 without a key.
uint32_t ParseKeyText(const char* text);
// The virtual-key code of a key name ("F5", "numpad3", "A"); 0 for an unknown name.
uint32_t KeyNameToCode(const char* name);
// The commands a binding's "cmd" may give: the application's commands, given before its
// properties are read, so that one that is none of them is told at its line. Null: not checked.
void SetBindingCommands(const Words* commands);
// Reads one "Bindings" section into the registry.
void LoadKeyBindings(VFS::IOArchive& archive);

} // namespace tesk
