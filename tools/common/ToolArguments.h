// Command-line reading shared by the generators: positional words and "--name value" options.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace toolkit {

struct ToolArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;

  std::string Option(const std::string& name) const {
    auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  }
};

// Reads the arguments; stops the tool with the usage text unless exactly `positionalCount`
// positional words are given and every option is one of `optionNames`.
ToolArguments ParseArguments(int argc, char** argv, size_t positionalCount,
                             const std::vector<std::string>& optionNames, const std::string& usage);

}  // namespace toolkit
