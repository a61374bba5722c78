// Reader for the generators' recipe files: one command per line, words split at blanks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1 each
};

// One command: its words and where it came from, with typed accessors that stop the tool
// with "<file>:<line>: ..." on a malformed value.
class RecipeLine {
 public:
  RecipeLine(std::string file, int line, std::vector<std::string> words)
      : mFile(std::move(file)), mLine(line), mWords(std::move(words)) {}

  const std::string& Command() const { return mWords[0]; }
  // The recipe file the command was read from.
  const std::string& File() const { return mFile; }
  size_t Count() const { return mWords.size(); }
  const std::string& Text(size_t index) const;
  double Number(size_t index) const;
  int Int(size_t index) const;
  // "#RRGGBB" or "#RRGGBBAA".
  Colour ColourAt(size_t index) const;
  // Stops unless the command has at least `minimum` words after the command word.
  void Expect(size_t minimum) const;
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  std::string mFile;
  int mLine;
  std::vector<std::string> mWords;
};

// Splits a recipe into commands. A line whose first non-blank character is '#' is a
// comment; a line ending in '\' continues on the next one; "double quoted" words may hold
// blanks, with \" and \\ inside them.
std::vector<RecipeLine> ReadRecipe(const std::string& path);
std::vector<RecipeLine> ParseRecipe(const std::string& file, const std::string& text);

Colour ParseColour(const std::string& text, bool* ok);

}  // namespace toolkit
