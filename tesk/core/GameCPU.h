// The command processor: routes text commands to registered handlers by prefix.
#pragma once

#include <boost/function.hpp>

namespace Ovek {

// Listens to tesk::AppCommand events and routes each command text through a tree of
// registered prefix pieces, matched without regard to case, to a handler. The game
// registers group prefixes ("cm:level.") before the commands under them.
class GameCPU {
public:
    // Takes the rest of the command after the matched pieces (the whole command for the
    // default handlers) and returns a result.
    using Handler = boost::function<int(const char* text)>;
    using Callable = boost::function<void(const char* text)>;

    GameCPU();
    GameCPU(const GameCPU&) = delete;
    GameCPU& operator=(const GameCPU&) = delete;
    ~GameCPU();

    // Registers a prefix and returns the index of its last tree entry. A prefix whose
    // start is already a command with a handler returns that command's entry.
    int AddPrefix(const char* text);
    // A null prefix sets the handler of commands that match a prefix but reach no handler;
    // an empty one that of commands matching no prefix at all. Otherwise a later handler
    // for the same prefix replaces the earlier one.
    void SetHandler(const char* prefix, const Handler& handler);
    // The same for a callable without result; the handler returns 0.
    void Bind(const char* prefix, const Callable& callable);

    class Impl;

private:
    Impl* mImpl;
};

} // namespace Ovek
