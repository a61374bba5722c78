// libFuzzer target: the command line. The input is the host's arguments (split at NUL bytes),
// joined into the program's command line, split again as the program splits it, and taken
// by what reads arguments at start-up: the application paths, the properties' switches and
// the headless switch.
#include "CommandLine.h"
#include "tesk/_platform/StartupRegistrations.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"

#include "ParserFuzzInput.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    if (!ready)
        return 0;
    // The host's arguments: the program path, then the input's pieces.
    std::vector<std::string> pieces{"game"};
    std::string piece;
    for (size_t i = 0; i < size && pieces.size() < 64; ++i) {
        if (data[i] == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(char(data[i]));
        }
    }
    pieces.push_back(piece);
    std::vector<const char*> argv;
    for (const std::string& p : pieces)
        argv.push_back(p.c_str());
    argv.push_back(nullptr);

    static char text[CommandLine::kBufferSize * 2];
    JoinArguments(int(pieces.size()), argv.data(), text, sizeof text);
    CommandLine arguments(text);
    tesk::AppPaths::Create(arguments.Count(), arguments.Arguments());
    tesk::AppPaths::Update(arguments.Count(), arguments.Arguments());
    static tesk::AppProps props;
    props.Init(arguments.Count(), arguments.Arguments());
    tesk::WantsHeadless(arguments.Count(), arguments.Arguments());
    tesk::AppPaths::Destroy();
    return 0;
}
