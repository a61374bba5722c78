// Command-line reading shared by the generators.
#include "common/ToolArguments.h"

#include <algorithm>

#include "common/ToolFiles.h"

namespace toolkit {

// Sorts the command line into option values and positional words, and ends the tool through Fail
// when the words do not fit.
ToolArguments ParseArguments(int argc, char** argv, size_t positionalCount,
                             const std::vector<std::string>& optionNames, const std::string& usage) {
  ToolArguments arguments;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    bool isOption = std::find(optionNames.begin(), optionNames.end(), word) != optionNames.end();
    // A known option takes the next word even if that starts with dashes; when repeated, its last
    // value wins.
    if (isOption && i + 1 < argc) {
      arguments.options[word] = argv[++i];
    } else if (word.rfind("--", 0) == 0) {
      Fail("unknown option " + word + "\nusage: " + usage);
    } else {
      arguments.positional.push_back(word);
    }
  }
  if (arguments.positional.size() != positionalCount) Fail("usage: " + usage);
  return arguments;
}

}  // namespace toolkit
