// Glyph rendering with FreeType, atlas packing, and the font descriptor text.
#pragma once
#include <string>
#include <vector>

#include "common/PictureWriter.h"
#include "font/FontRecipe.h"

namespace font {

struct GlyphRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One layer's picture and where each glyph sits in it (same order as the recipe's chars).
struct Atlas {
  toolkit::Picture picture;
  std::vector<GlyphRect> rects;
  std::vector<int> offsetX, offsetY;
};

struct KerningPair {
  char32_t first, second;
  int amount;
};

struct RenderedFont {
  int ascent = 0;
  int height = 0;
  std::vector<int> advances;
  Atlas face;
  Atlas edge;  // only with an outline
  std::vector<KerningPair> kerning;
};

RenderedFont RenderFont(const FontRecipe& recipe, const std::string& fontFolder);

// The descriptor in the engine's font command language; images are named without extension.
std::string WriteDescriptor(const FontRecipe& recipe, const RenderedFont& font, const std::string& stem,
                            const std::string& specPath);

}  // namespace font
