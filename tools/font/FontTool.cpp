// tool_font: renders an image font with FreeType: glyph atlases plus their font descriptor.
//
//   tool_font <recipe> <out/name.txt> --fonts <folder>
//
// Writes the descriptor "name.txt", the face atlas "name.png" and, when the recipe asks for an
// outline, the outline atlas "name_edge.png" beside it. Recipe commands:
//   face FILE        a font file of the font folder
//   size PIXELS      pixel size of the em square
//   chars ascii      the printable ASCII characters; chars "TEXT" adds the characters of TEXT
//   outline RADIUS C an outline layer under the face, in colour C
//   shadow DX DY C   a shadow layer under the face (shares the face atlas), in colour C
//   colour C         the face colour (glyphs are white; colour comes from the multiplier)
//   kerning on|off   kerning pairs taken from the font (default on)
#include <filesystem>
#include <string>

#include "common/RecipeReader.h"
#include "common/ToolArguments.h"
#include "common/ToolFiles.h"
#include "font/GlyphAtlas.h"
#include "font/FontRecipe.h"

int main(int argc, char** argv) {
  toolkit::SetToolName("tool_font");
  toolkit::ToolArguments arguments = toolkit::ParseArguments(
      argc, argv, 2, {"--fonts"}, "tool_font <recipe> <out/name.txt> --fonts <folder>");
  const std::string& recipe = arguments.positional[0];
  const std::string& output = arguments.positional[1];
  std::string fonts = arguments.Option("--fonts");
  font::FontRecipe fontRecipe = font::ReadFontRecipe(recipe);
  font::RenderedFont rendered = font::RenderFont(fontRecipe, fonts);
  std::filesystem::path path(output);
  std::string stem = path.stem().string();
  std::filesystem::path folder = path.parent_path();
  toolkit::WritePng((folder / (stem + ".png")).string(), rendered.face.picture, true);
  if (fontRecipe.outlineRadius > 0) {
    toolkit::WritePng((folder / (stem + "_edge.png")).string(), rendered.edge.picture, true);
  }
  std::string descriptor = font::WriteDescriptor(fontRecipe, rendered, stem, recipe);
  toolkit::WriteFileAtomically(output, descriptor.data(), descriptor.size());
  return 0;
}
