// The command processor: routes text commands to registered handlers by prefix.
#include "tesk/core/GameCPU.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "tesk/core/AppCommand.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/TeskCM.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Ovek {
namespace {

// Room reserved at start for entries and handlers; the game registers a few dozen.
constexpr size_t kInitialRoom = 32;
// A link below this names an entry's first child, from it on a handler (link - base).
// It lies far above any tree size, so neither the tree nor the handler list is capped.
constexpr int32_t kHandlerLink = 0x40000000;
// Entry 0 is a sentinel whose link is the first root piece; entry 1 is the root "cm:".
constexpr int32_t kSentinel = 0;
constexpr int32_t kRootEntry = 1;

// One piece of the prefix tree. An entry has either children or a handler, never both.
struct PrefixEntry {
    nstd::string text;
    int32_t length = 0;
    // Index of the next sibling; 0 = none.
    int32_t next = 0;
    // 0 = no children and no handler; else a child index or kHandlerLink + handler index.
    int32_t link = 0;
};

bool IsHandlerLink(int32_t link)
{
    return link >= kHandlerLink;
}

// Where matching a text through the tree ended.
struct Match {
    // The last entry that matched; the sentinel when not even a root piece did.
    int32_t entry = kSentinel;
    // Characters of the text consumed by the matched pieces.
    size_t consumed = 0;
    // True when matching ended at an entry without children.
    bool full = false;
};

int ForwardToFallback(const char* command)
{
    return TeskCM_OnCommand(command, "", 0);
}

} // namespace

class GameCPU::Impl : public Subscriber<tesk::AppCommand> {
public:
    Impl();
    ~Impl() override = default;

    void OnEvent(tesk::AppCommand& event) override { OnAppCommand(event); }
    void OnAppCommand(tesk::AppCommand& event) { Execute(event.command.c_str()); }

    int AddPrefix(const char* text);
    void SetHandler(const char* prefix, const Handler& handler);
    int Execute(const char* command);

private:
    Match MatchText(const char* text) const;
    static int Call(const Handler& handler, const char* text);

    Handler mNoPrefixHandler;   // commands that match no prefix at all
    Handler mNoHandlerHandler;  // commands that match a prefix but reach no handler
    tesk::vector<PrefixEntry> mEntries;
    tesk::vector<Handler> mHandlers;
};

GameCPU::Impl::Impl()
{
    Generator<tesk::AppCommand>::Instance().Subscribe(this, 0);
    mEntries.reserve(kInitialRoom);
    mHandlers.reserve(kInitialRoom);
    PrefixEntry sentinel;
    sentinel.link = kRootEntry;
    mEntries.push_back(sentinel);
    PrefixEntry root;
    root.text = "cm:";
    root.length = static_cast<int32_t>(root.text.size());
    mEntries.push_back(root);
    mNoPrefixHandler = &ForwardToFallback;
    mNoHandlerHandler = &ForwardToFallback;
}

// Siblings are tried in list order, newest first; a matching piece with children goes on
// with its first child, one without children ends the match.
Match GameCPU::Impl::MatchText(const char* text) const
{
    Match match;
    int32_t index = mEntries[kSentinel].link;
    while (index != 0) {
        const PrefixEntry& entry = mEntries[index];
        if (strncasecmp(text + match.consumed, entry.text.c_str(), entry.length) != 0) {
            index = entry.next;
            continue;
        }
        match.consumed += entry.length;
        match.entry = index;
        if (entry.link == 0 || IsHandlerLink(entry.link)) {
            match.full = true;
            break;
        }
        index = entry.link;
    }
    return match;
}

// Pieces are never split: the unmatched rest becomes one new piece, put in front of the
// last matched entry's children. A command with a handler also takes over every longer
// command that starts with it.
int GameCPU::Impl::AddPrefix(const char* text)
{
    const Match match = MatchText(text);
    const char* rest = text + match.consumed;
    PrefixEntry& parent = mEntries[match.entry];
    if (match.full && (IsHandlerLink(parent.link) || *rest == '\0'))
        return match.entry;
    PrefixEntry piece;
    piece.text = rest;
    piece.length = static_cast<int32_t>(piece.text.size());
    piece.next = parent.link;
    const int32_t index = static_cast<int32_t>(mEntries.size());
    parent.link = index;
    mEntries.push_back(piece);
    return index;
}

void GameCPU::Impl::SetHandler(const char* prefix, const Handler& handler)
{
    if (!prefix) {
        mNoHandlerHandler = handler;
        return;
    }
    if (*prefix == '\0') {
        mNoPrefixHandler = handler;
        return;
    }
    const int32_t index = AddPrefix(prefix);
    int32_t& link = mEntries[index].link;
    if (IsHandlerLink(link)) {
        mHandlers[link - kHandlerLink] = handler;
        return;
    }
    link = kHandlerLink + static_cast<int32_t>(mHandlers.size());
    mHandlers.push_back(handler);
}

int GameCPU::Impl::Execute(const char* command)
{
    const Match match = MatchText(command);
    if (match.full && IsHandlerLink(mEntries[match.entry].link)) {
        // A copy, so a handler that registers commands cannot move itself away.
        const Handler handler = mHandlers[mEntries[match.entry].link - kHandlerLink];
        return Call(handler, command + match.consumed);
    }
    const Handler fallback = match.entry == kSentinel ? mNoPrefixHandler : mNoHandlerHandler;
    return Call(fallback, command);
}

int GameCPU::Impl::Call(const Handler& handler, const char* text)
{
    try {
        return handler(text);
    } catch (const boost::bad_function_call& error) {
        tesk::ReportException(error);
        return 0;
    }
}

GameCPU::GameCPU() : mImpl(new Impl) {}

GameCPU::~GameCPU()
{
    delete mImpl;
}

int GameCPU::AddPrefix(const char* text)
{
    return mImpl->AddPrefix(text);
}

void GameCPU::SetHandler(const char* prefix, const Handler& handler)
{
    mImpl->SetHandler(prefix, handler);
}

void GameCPU::Bind(const char* prefix, const Callable& callable)
{
    SetHandler(prefix, [callable](const char* text) {
        callable(text);
        return 0;
    });
}

} // namespace Ovek
