// Glyph rendering with FreeType, atlas packing, and the font descriptor text.
#include "font/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "common/ToolFiles.h"

namespace font {

namespace {

// Empty pixels between neighbouring glyphs, so bilinear filtering never bleeds one into another.
constexpr int kGlyphGap = 2;

// A coverage map of one glyph: 8-bit alpha, rows top to bottom.
struct Coverage {
  int width = 0, height = 0;
  int left = 0, top = 0;  // position of the map's top-left corner relative to the pen on the baseline
  std::vector<uint8_t> alpha;
};

Coverage RenderGlyph(FT_Face face, char32_t c) {
  FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0 && c != U' ') {
    toolkit::Fail("the font has no glyph for U+" + std::to_string(static_cast<unsigned>(c)));
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
    toolkit::Fail("FreeType could not render U+" + std::to_string(static_cast<unsigned>(c)));
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  Coverage coverage;
  coverage.width = static_cast<int>(bitmap.width);
  coverage.height = static_cast<int>(bitmap.rows);
  coverage.left = face->glyph->bitmap_left;
  coverage.top = -face->glyph->bitmap_top;
  coverage.alpha.resize(static_cast<size_t>(coverage.width) * coverage.height);
  for (int y = 0; y < coverage.height; ++y) {
    for (int x = 0; x < coverage.width; ++x) {
      coverage.alpha[static_cast<size_t>(y) * coverage.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    }
  }
  return coverage;
}

// Grows the glyph by radius pixels with soft edges: the outline drawn under the face.
Coverage Dilate(const Coverage& in, int radius) {
  Coverage out;
  if (in.width == 0 || in.height == 0) return out;
  out.width = in.width + 2 * radius;
  out.height = in.height + 2 * radius;
  out.left = in.left - radius;
  out.top = in.top - radius;
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      double best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          int sx = x - radius + dx, sy = y - radius + dy;
          if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
          double reach = std::clamp(radius + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
          best = std::max(best, in.alpha[static_cast<size_t>(sy) * in.width + sx] * reach);
        }
      }
      out.alpha[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::lround(best));
    }
  }
  return out;
}

// Shelf packing in glyph order into a picture of fixed width; white pixels, coverage as alpha.
Atlas Pack(const std::vector<Coverage>& glyphs, int ascent) {
  int area = 0;
  for (const Coverage& g : glyphs) area += (g.width + kGlyphGap) * (g.height + kGlyphGap);
  int width = area > 128 * 128 ? 512 : 256;
  Atlas atlas;
  int x = kGlyphGap, y = kGlyphGap, shelf = 0;
  for (const Coverage& g : glyphs) {
    GlyphRect rect;
    if (g.width > 0 && g.height > 0) {
      if (x + g.width + kGlyphGap > width) {
        x = kGlyphGap;
        y += shelf + kGlyphGap;
        shelf = 0;
      }
      rect = {x, y, g.width, g.height};
      x += g.width + kGlyphGap;
      shelf = std::max(shelf, g.height);
    }
    atlas.rects.push_back(rect);
    atlas.offsetX.push_back(g.left);
    atlas.offsetY.push_back(ascent + g.top);
  }
  int height = (y + shelf + kGlyphGap + 3) / 4 * 4;
  atlas.picture = toolkit::Picture(width, height);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Coverage& g = glyphs[i];
    for (int gy = 0; gy < g.height; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        uint8_t* pixel = atlas.picture.Pixel(atlas.rects[i].x + gx, atlas.rects[i].y + gy);
        pixel[0] = pixel[1] = pixel[2] = 255;
        pixel[3] = g.alpha[static_cast<size_t>(gy) * g.width + gx];
      }
    }
  }
  return atlas;
}

std::vector<KerningPair> ReadKerning(FT_Face face, const std::vector<char32_t>& chars) {
  std::vector<KerningPair> pairs;
  if (!FT_HAS_KERNING(face)) return pairs;
  for (char32_t first : chars) {
    for (char32_t second : chars) {
      // Pairs with blanks or quote marks are left out: they gain nothing visible.
      if (first == U' ' || second == U' ' || first == U'\'' || second == U'\'' ||
          first == U'"' || second == U'"') {
        continue;
      }
      FT_Vector kern;
      FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second),
                     FT_KERNING_DEFAULT, &kern);
      int amount = static_cast<int>(std::lround(kern.x / 64.0));
      if (amount != 0) pairs.push_back({first, second, amount});
    }
  }
  return pairs;
}

}  // namespace

RenderedFont RenderFont(const FontRecipe& recipe, const std::string& fontFolder) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) toolkit::Fail("FreeType did not start");
  std::string path = (std::filesystem::path(fontFolder) / recipe.face).string();
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) toolkit::Fail("cannot open font " + path);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.size));

  RenderedFont font;
  font.ascent = static_cast<int>((face->size->metrics.ascender + 63) / 64);
  int descent = static_cast<int>((-face->size->metrics.descender + 63) / 64);
  font.height = font.ascent + descent;
  std::vector<Coverage> faces, edges;
  for (char32_t c : recipe.chars) {
    Coverage coverage = RenderGlyph(face, c);
    font.advances.push_back(static_cast<int>((face->glyph->advance.x + 32) / 64));
    if (recipe.outlineRadius > 0) edges.push_back(Dilate(coverage, recipe.outlineRadius));
    faces.push_back(std::move(coverage));
  }
  font.face = Pack(faces, font.ascent);
  if (recipe.outlineRadius > 0) font.edge = Pack(edges, font.ascent);
  if (recipe.kerning) font.kerning = ReadKerning(face, recipe.chars);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return font;
}

namespace {

// One character as a descriptor string: quoted so that separators, quotes and backslashes
// survive the command and list readers.
std::string Quote(const std::string& text) {
  bool hasSingle = text.find('\'') != std::string::npos;
  char quote = hasSingle ? '"' : '\'';
  std::string out(1, quote);
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  out += quote;
  return out;
}

int Channel(double value) { return static_cast<int>(std::lround(value * 255)); }

std::string ColourList(const toolkit::Colour& c) {
  std::ostringstream out;
  out << "(" << Channel(c.r) << " " << Channel(c.g) << " " << Channel(c.b) << " " << Channel(c.a) << ")";
  return out.str();
}

void WriteLayerData(std::ostringstream& out, const std::string& prefix, const Atlas& atlas) {
  out << "Define " << prefix << "Rects (";
  for (size_t i = 0; i < atlas.rects.size(); ++i) {
    const GlyphRect& r = atlas.rects[i];
    out << (i % 8 == 0 ? "\n  " : " ") << "(" << r.x << " " << r.y << " " << r.width << " " << r.height << ")";
  }
  out << ");\n";
  out << "Define " << prefix << "Offsets (";
  for (size_t i = 0; i < atlas.rects.size(); ++i) {
    out << (i % 12 == 0 ? "\n  " : " ") << "(" << atlas.offsetX[i] << " " << atlas.offsetY[i] << ")";
  }
  out << ");\n";
}

void WriteLayer(std::ostringstream& out, const std::string& layer, const std::string& image,
                const std::string& prefix, const RenderedFont& font, const toolkit::Colour& colour) {
  out << "\nCreateLayer " << layer << ";\n";
  out << "LayerSetImage " << layer << " " << Quote(image) << ";\n";
  out << "LayerSetAscent " << layer << " " << font.ascent << ";\n";
  out << "LayerSetHeight " << layer << " " << font.height << ";\n";
  out << "LayerSetColorMult " << layer << " " << ColourList(colour) << ";\n";
  out << "LayerSetCharWidths " << layer << " Chars Widths;\n";
  out << "LayerSetCharOffsets " << layer << " Chars " << prefix << "Offsets;\n";
  out << "LayerSetImageMap " << layer << " Chars " << prefix << "Rects;\n";
  if (!font.kerning.empty()) out << "LayerSetKerningPairs " << layer << " KernPairs KernValues;\n";
}

}  // namespace

std::string WriteDescriptor(const FontRecipe& recipe, const RenderedFont& font, const std::string& stem,
                            const std::string& specPath) {
  std::ostringstream out;
  out << "# Image font " << stem << ": " << recipe.face << " at " << recipe.size << " pixels.\n";
  out << "# Generated by tool_font from " << std::filesystem::path(specPath).filename().string()
      << "; do not edit.\n\n";
  out << "Encoding utf8;\nSetDefaultPointSize " << recipe.size << ";\n\n";
  out << "Define Chars (";
  for (size_t i = 0; i < recipe.chars.size(); ++i) {
    out << (i % 16 == 0 ? "\n  " : " ") << Quote(EncodeUtf8(recipe.chars[i]));
  }
  out << ");\nDefine Widths (";
  for (size_t i = 0; i < font.advances.size(); ++i) {
    out << (i % 16 == 0 ? "\n  " : " ") << font.advances[i];
  }
  out << ");\n";
  WriteLayerData(out, "Face", font.face);
  if (recipe.outlineRadius > 0) WriteLayerData(out, "Edge", font.edge);
  if (!font.kerning.empty()) {
    out << "Define KernPairs (";
    for (size_t i = 0; i < font.kerning.size(); ++i) {
      std::string pair = EncodeUtf8(font.kerning[i].first) + EncodeUtf8(font.kerning[i].second);
      out << (i % 12 == 0 ? "\n  " : " ") << Quote(pair);
    }
    out << ");\nDefine KernValues (";
    for (size_t i = 0; i < font.kerning.size(); ++i) {
      out << (i % 16 == 0 ? "\n  " : " ") << font.kerning[i].amount;
    }
    out << ");\n";
  }
  // The layer created first is drawn first, so the outline or shadow goes under the face.
  if (recipe.outlineRadius > 0) {
    WriteLayer(out, "Edge", stem + "_edge", "Edge", font, recipe.outlineColour);
  } else if (recipe.shadow) {
    WriteLayer(out, "Shadow", stem, "Face", font, recipe.shadowColour);
    out << "LayerSetOffset Shadow (" << recipe.shadowX << " " << recipe.shadowY << ");\n";
  }
  WriteLayer(out, "Main", stem, "Face", font, recipe.faceColour);
  return out.str();
}

}  // namespace font
