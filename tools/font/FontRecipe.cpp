// The settings of one generated image font, read from its recipe file.
#include "font/FontRecipe.h"

#include <algorithm>

#include "common/ToolFiles.h"

namespace font {

// The lead byte's top bits give the number of continuation bytes, and each of those adds six bits
// to the code point. An empty text gives an empty list.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // This also catches a sequence cut off by the end of the text, so the loop below can index up
    // to i + extra.
    if (extra < 0 || i + extra >= text.size()) toolkit::Fail("malformed UTF-8 in a character list");
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. For E2
    // 82 AC, 0xE2 gives 2, then 0x82, then 0x20AC.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) toolkit::Fail("malformed UTF-8 in a character list");
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

// Picks the shortest form by range, the reverse of DecodeUtf8: 0x20AC becomes E2 82 AC.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

namespace {

// Repeated "chars" lines accumulate. A character keeps the place of its first appearance, and that
// order carries through to the atlas and descriptor lists.
void AddChars(FontRecipe& recipe, const toolkit::RecipeLine& line) {
  std::vector<char32_t> added;
  if (line.Text(1) == "ascii") {
    for (char32_t c = 33; c < 127; ++c) added.push_back(c);
  } else {
    added = DecodeUtf8(line.Text(1));
  }
  for (char32_t c : added) {
    // The space already leads the list, and control characters such as line breaks get no glyph.
    if (c == U' ' || c < 32) continue;
    if (std::find(recipe.chars.begin(), recipe.chars.end(), c) == recipe.chars.end()) {
      recipe.chars.push_back(c);
    }
  }
}

}  // namespace

// Commands may come in any order, so checks that span several settings wait until the whole file
// is read.
FontRecipe ReadFontRecipe(const std::string& path) {
  FontRecipe recipe;
  // The space leads the list: its advance must be set like any other glyph's.
  recipe.chars.push_back(U' ');
  for (const toolkit::RecipeLine& line : toolkit::ReadRecipe(path)) {
    const std::string& command = line.Command();
    if (command == "face") {
      recipe.face = line.Text(1);
    } else if (command == "size") {
      recipe.size = line.Int(1);
      if (recipe.size < 4 || recipe.size > 200) line.Fail("size must be 4 to 200 pixels");
    } else if (command == "chars") {
      AddChars(recipe, line);
    } else if (command == "outline") {
      recipe.outlineRadius = line.Int(1);
      recipe.outlineColour = line.ColourAt(2);
      // At least 1, because a radius of 0 means no outline.
      if (recipe.outlineRadius < 1 || recipe.outlineRadius > 8) line.Fail("outline radius 1 to 8");
    } else if (command == "shadow") {
      recipe.shadow = true;
      recipe.shadowX = line.Int(1);
      recipe.shadowY = line.Int(2);
      recipe.shadowColour = line.ColourAt(3);
    } else if (command == "colour" || command == "color") {
      recipe.faceColour = line.ColourAt(1);
    } else if (command == "kerning") {
      recipe.kerning = line.Text(1) == "on";
    } else {
      line.Fail("unknown command '" + command + "'");
    }
  }
  if (recipe.face.empty() || recipe.size == 0) toolkit::Fail(path + ": needs 'face' and 'size'");
  // WriteDescriptor tests the outline first, so a shadow given with it would be silently dropped.
  if (recipe.shadow && recipe.outlineRadius > 0) toolkit::Fail(path + ": outline or shadow, not both");
  return recipe;
}

}  // namespace font
