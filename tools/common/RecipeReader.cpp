// Reader for the generators' recipe files.
#include "common/RecipeReader.h"

#include <cstdlib>

#include "common/ToolFiles.h"

namespace toolkit {

// Turns recipe text into commands and their words into typed values. ParseRecipe drops blank and
// comment lines, joins continued ones and has SplitWords cut the result into words. Each
// RecipeLine keeps its file and line number, so the accessors can say where a bad value stands.
// They fetch words through Text, which checks the index, and a failure ends the tool instead of
// returning.
const std::string& RecipeLine::Text(size_t index) const {
  if (index >= mWords.size()) Fail("'" + Command() + "' needs more values");
  return mWords[index];
}

double RecipeLine::Number(size_t index) const {
  const std::string& word = Text(index);
  char* end = nullptr;
  double value = std::strtod(word.c_str(), &end);
  // strtod leaves end at the first unread character, so "12px" fails at 'p'. An empty word would
  // pass that test and needs its own.
  if (word.empty() || *end != '\0') Fail("'" + word + "' is not a number");
  return value;
}

int RecipeLine::Int(size_t index) const {
  const std::string& word = Text(index);
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0') Fail("'" + word + "' is not a whole number");
  return static_cast<int>(value);
}

Colour RecipeLine::ColourAt(size_t index) const {
  bool ok = false;
  Colour colour = ParseColour(Text(index), &ok);
  if (!ok) Fail("'" + Text(index) + "' is not a colour (#RRGGBB or #RRGGBBAA)");
  return colour;
}

void RecipeLine::Expect(size_t minimum) const {
  // Index 0 holds the command word, so a minimum of 2 needs 3 words.
  if (mWords.size() < minimum + 1) {
    Fail("'" + Command() + "' needs " + std::to_string(minimum) + " values");
  }
}

void RecipeLine::Fail(const std::string& message) const {
  toolkit::Fail(mFile + ":" + std::to_string(mLine) + ": " + message);
}

Colour ParseColour(const std::string& text, bool* ok) {
  Colour colour;
  *ok = false;
  if (text.size() != 7 && text.size() != 9) return colour;
  if (text[0] != '#') return colour;
  unsigned channels[4] = {0, 0, 0, 255};
  // "#RRGGBB" has 7 characters and gives 3 pairs, leaving alpha at 255; 9 characters give 4.
  size_t count = (text.size() - 1) / 2;
  for (size_t i = 0; i < count; ++i) {
    std::string pair = text.substr(1 + 2 * i, 2);
    char* end = nullptr;
    channels[i] = static_cast<unsigned>(std::strtoul(pair.c_str(), &end, 16));
    if (*end != '\0') return colour;
  }
  colour = {channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0, channels[3] / 255.0};
  *ok = true;
  return colour;
}

namespace {

std::vector<std::string> SplitWords(const std::string& file, int line, const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Quotes count only at the start of a word: a"b c" splits into a"b and c".
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash makes the next character literal, so \" does not close the word.
        if (c == '\\' && i < text.size()) c = text[i++];
        word += c;
      }
      if (!closed) Fail(file + ":" + std::to_string(line) + ": unterminated quotes");
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
    }
    // An empty pair of quotes still adds a word, an empty one.
    words.push_back(word);
  }
  return words;
}

}  // namespace

std::vector<RecipeLine> ParseRecipe(const std::string& file, const std::string& text) {
  std::vector<RecipeLine> lines;
  std::string pending;
  int pendingLine = 0;
  int number = 0;
  size_t start = 0;
  // With <=, text ending in a newline yields one more empty line, which completes a command left
  // open by a backslash.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Removed before the backslash test, or continuation would fail with Windows line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    // Within a continued command, blank lines and lines starting with '#' are not skipped but
    // joined to it.
    if (pending.empty() && (first == std::string::npos || line[first] == '#')) continue;
    if (pending.empty()) pendingLine = number;
    bool continues = !line.empty() && line.back() == '\\';
    if (continues) line.pop_back();
    // The added blank keeps the last word of one line apart from the first word of the next.
    pending += line + " ";
    if (continues) continue;
    std::vector<std::string> words = SplitWords(file, pendingLine, pending);
    // A lone backslash can lead to no words at all, and Command relies on at least one.
    if (!words.empty()) lines.emplace_back(file, pendingLine, std::move(words));
    pending.clear();
  }
  return lines;
}

std::vector<RecipeLine> ReadRecipe(const std::string& path) {
  return ParseRecipe(path, ReadTextFile(path));
}

}  // namespace toolkit
