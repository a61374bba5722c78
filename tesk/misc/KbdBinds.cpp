// tesk::KbdBinds: the binding maps, key dispatch, typed sequences and the "Bindings" reader.
#include "tesk/misc/KbdBinds.h"

#include <cstring>
#include <vector>

#include "tesk/core/AppCommand.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/thread/MsTimer.h"

namespace tesk {

namespace {

// Priorities are kept in the low byte of a key code, 0 (first) to 200.
constexpr int kPriorityBase = 100;
constexpr int kLowestPriority = 200;
// Key codes 33 to 96 (digits, letters and a few marks) are the typed characters.
constexpr uint32_t kFirstTypedKey = 33;
constexpr uint32_t kLastTypedKey = 96;

KbdBinds* gKbdBinds = nullptr;

// The mask keeps the shift within 32 bits, so categories wrap: 32 shares the bit of 0, and -1 that
// of 31.
uint32_t GroupBitOf(int category)
{
    return 1u << (static_cast<unsigned>(category) & 31u);
}

// Turns the file's "high runs first" into "low sorts first": 30 becomes 70, 250 becomes 0, -150
// becomes 200. The subtraction is done in 64 bits because 100 minus a very negative int would
// overflow.
int ConvertPriority(int filePriority)
{
    const long long converted = static_cast<long long>(kPriorityBase) - filePriority;
    return static_cast<int>(converted < 0 ? 0 : converted > kLowestPriority ? kLowestPriority : converted);
}

// Actions must not be null. An empty callback is skipped because calling an empty boost::function
// throws.
void FireAll(const std::vector<KbdBinds::ActionPtr>& actions, uint32_t activeGroups)
{
    for (const KbdBinds::ActionPtr& action : actions) {
        if ((action->GroupBit() & activeGroups) != 0 && !action->Callback().empty())
            action->Callback()();
    }
}

// Walks the keys from first to last, both included, using only operator<, so it serves the integer
// and the string map alike. Two actions without an id count as having the same id.
template <class Map, class Key>
void RemoveSameId(Map& map, Key first, Key last, const nstd::string& id)
{
    for (auto it = map.lower_bound(first); it != map.end() && !(last < it->first);) {
        if (it->second->Id() == id)
            it = map.erase(it);
        else
            ++it;
    }
}

// Borrowed, not copied: the list must live as long as bindings are read.
const Words* gBindingCommands = nullptr;

// One "Bind" element: its action (none without "cmd"), key code and sequence.
void LoadOneBinding(VFS::IOArchive& archive, int category, KbdBinds& registry)
{
    nstd::string key, sequence, command, id, info, param;
    int priority = 0;
    VFS::ReadNameAttr(archive, "key", tesk::kText, key);
    VFS::ReadNameAttr(archive, "seq", tesk::kText, sequence);
    if (gBindingCommands != nullptr)
        VFS::ReadWordAttr(archive, "cmd", *gBindingCommands, command);
    else
        VFS::ReadNameAttr(archive, "cmd", tesk::kText, command);
    VFS::ReadNameAttr(archive, "id", tesk::kText, id);
    VFS::ReadNameAttr(archive, "info", tesk::kText, info);
    VFS::ReadNameAttr(archive, "param", tesk::kText, param);
    VFS::TryReadIntAttr(archive, "priority", priority);
    if (key.empty() && sequence.empty())
        return;
    // A key text that names no key binds nothing: told with what it may be.
    if (!key.empty() && ParseKeyText(key.c_str()) == 0)
        ReportNoneOf(archive.File().c_str(), archive.Line(), "key", std::string_view(key.c_str(), key.size()),
                     "a key's name (A to Z, 0 to 9, F1 to F24, NUMPAD0 to NUMPAD9, ESCAPE, RETURN, SPACE, ...), "
                     "after CTRL, SHIFT or ALT");
    KbdBinds::ActionPtr action;
    // Without a command the action stays null, which makes Bind remove bindings instead of adding
    // one.
    if (!command.empty()) {
        // Command and parameter are captured by value: the locals are gone by the time a key fires
        // the action.
        action = new KbdBinds::Action(id, info, category, priority, [command, param] {
            Ovek::GenerateEvent(AppCommand{command, param, 0});
        });
    }
    // An empty or unknown key text gives code 0, so only the sequence, if there is one, is bound.
    registry.Bind(action, ParseKeyText(key.c_str()), sequence);
}

} // namespace

KbdBinds::Action::Action(const nstd::string& id, const nstd::string& info, int category, int priority,
                         const boost::function<void()>& callback)
    : mId(id), mInfo(info), mGroupBit(GroupBitOf(category)), mPriority(ConvertPriority(priority)),
      mCallback(callback)
{
}

KbdBinds::KbdBinds()
{
    // A second registry does not replace the first, and its destructor leaves the first in place.
    if (gKbdBinds == nullptr)
        gKbdBinds = this;
}

KbdBinds::~KbdBinds()
{
    if (gKbdBinds == this)
        gKbdBinds = nullptr;
}

KbdBinds* GetKbdBinds()
{
    return gKbdBinds;
}

void KbdBinds::Bind(const ActionPtr& action, uint32_t code, const nstd::string& sequence)
{
    if (code != 0)
        BindKey(action, code);
    // Upper case, because typed keys are stored as key codes 33 to 96, which include no lower-case
    // letters.
    if (!sequence.empty())
        BindSequence(action, ToUpper(sequence));
}

void KbdBinds::BindKey(const ActionPtr& action, uint32_t code)
{
    // The low byte of code must be 0, as it receives the priority; code to last then spans every
    // priority of one key and modifier set. CTRL F5 is 0x740800 to 0x7408FF, and file priority 30
    // stores it at 0x740846.
    const uint32_t last = code | 0xFF;
    if (action == nullptr) {
        mKeys.erase(mKeys.lower_bound(code), mKeys.upper_bound(last));
        return;
    }
    RemoveSameId(mKeys, code, last, action->Id());
    // Equal codes keep the order of binding: a multimap inserts after its equals.
    mKeys.emplace(code | static_cast<uint32_t>(action->Priority()), action);
}

void KbdBinds::BindSequence(const ActionPtr& action, const nstd::string& sequence)
{
    if (action == nullptr) {
        mSequences.erase(sequence);
        return;
    }
    // Only the same id is replaced, so actions with different ids can share a sequence.
    RemoveSameId(mSequences, sequence, sequence, action->Id());
    mSequences.emplace(sequence, action);
}

void KbdBinds::OnKey(uint32_t key, uint32_t modifiers)
{
    const uint32_t now = TimeMs();
    // Unsigned subtraction stays right when the millisecond clock wraps past zero.
    const uint32_t elapsed = now - mLastKeyTime;
    mLastKeyTime = now;
    mGroupMask |= GroupBitOf(0) | GroupBitOf(kDeveloperCategory);
    // The developer bit is cleared in a copy taken before anything fires, so a command that
    // toggles developer mode affects the next key press, not the rest of this one.
    uint32_t active = mGroupMask;
    if (gDeveloperMode == 0)
        active &= ~GroupBitOf(kDeveloperCategory);
    // Same layout as ParseKeyText, with the low byte left 0 for the priority.
    FireKey(key << 16 | modifiers << 8, active);
    TypeKey(key, elapsed);
    FireSequence();
}

// The collected pointers hold references, so an action whose binding is removed by an earlier
// command still exists when its turn comes.
void KbdBinds::FireKey(uint32_t code, uint32_t activeGroups)
{
    // Collected first: a command may change the bindings while they fire.
    std::vector<ActionPtr> actions;
    // The map is sorted by code and then priority byte, so actions are collected in firing order.
    for (auto it = mKeys.lower_bound(code); it != mKeys.end() && it->first <= code + 0xFF; ++it)
        actions.push_back(it->second);
    FireAll(actions, activeGroups);
}

void KbdBinds::TypeKey(uint32_t key, uint32_t elapsed)
{
    // Tested before the key range, so a late F5 also clears the typed text. An F5 within the gap
    // adds nothing, but OnKey has restarted the clock, so it extends the time for the next
    // character.
    if (elapsed > kSequenceGapMs)
        mTypedCount = 0;
    if (key < kFirstTypedKey || key > kLastTypedKey)
        return;
    if (mTypedCount == kMaxTyped) {
        std::memmove(mTyped, mTyped + 1, kMaxTyped - 1);
        --mTypedCount;
    }
    mTyped[mTypedCount++] = static_cast<char>(key);
    mTyped[mTypedCount] = '\0';
}

void KbdBinds::FireSequence()
{
    if (mTypedCount < 2)
        return;
    std::vector<ActionPtr> actions;
    // The whole typed text must match, not just its end: "XAB" does not fire "AB". Firing does not
    // clear the text, so "AB" and then C can still fire "ABC".
    const nstd::string typed(mTyped, static_cast<size_t>(mTypedCount));
    // Sequences carry no priority in their key, so equal ones fire in the order they were bound.
    for (auto [it, end] = mSequences.equal_range(typed); it != end; ++it)
        actions.push_back(it->second);
    // Sequences are not limited to the active categories.
    FireAll(actions, ~0u);
}

void SetBindingCommands(const Words* commands)
{
    gBindingCommands = commands;
}

void LoadKeyBindings(VFS::IOArchive& archive)
{
    KbdBinds* registry = GetKbdBinds();
    if (registry == nullptr) {
        // Read once the program keeps its bindings.
        archive.PassOverChildren("Bind");
        archive.PassOverAttribute(nullptr);
        return;
    }
    // Category 0 is the default, and OnKey keeps it active. A "devmode" attribute outranks "cat".
    int category = 0;
    VFS::TryReadIntAttr(archive, "cat", category);
    if (VFS::EnterAttribOf(archive, "devmode", tesk::kNumber))
        category = kDeveloperCategory;
    // Every enterSection, found or not, is matched by one leaveSection.
    while (archive.enterSection("Bind")) {
        // Elements take effect in file order: one without a command removes what was bound before
        // it, and later ones may bind the same key again.
        LoadOneBinding(archive, category, *registry);
        archive.leaveSection();
    }
    archive.leaveSection();
}

} // namespace tesk
