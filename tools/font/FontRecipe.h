// The settings of one generated image font, read from its recipe file.
#pragma once
#include <string>
#include <vector>

#include "common/RecipeReader.h"

namespace font {

struct FontRecipe {
  std::string face;
  int size = 0;
  std::vector<char32_t> chars;  // in descriptor order; the space comes first
  int outlineRadius = 0;
  toolkit::Colour outlineColour;
  bool shadow = false;
  int shadowX = 0, shadowY = 0;
  toolkit::Colour shadowColour;
  toolkit::Colour faceColour{1, 1, 1, 1};
  bool kerning = true;
};

FontRecipe ReadFontRecipe(const std::string& path);

// Decodes UTF-8; malformed bytes stop the tool.
std::vector<char32_t> DecodeUtf8(const std::string& text);
std::string EncodeUtf8(char32_t c);

}  // namespace font
