// tool_video: renders a short Ogg Theora clip: a painted background with a turning light beam.
//
//   tool_video <clip recipe> <out.ogv> --fonts <folder>
//
// Recipe commands:
//   background RECIPE          the still picture (a paint recipe, same folder as the recipe)
//   fps N | seconds S          frame rate and length
//   beam X Y LENGTH TURNS C    a beam from the lamp at (X, Y), turning TURNS times over the clip
//   fadein SECONDS             the clip starts from black
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/RecipeReader.h"
#include "common/ToolArguments.h"
#include "common/ToolFiles.h"
#include "paint/RecipePainter.h"
#include "video/TheoraWriter.h"

namespace {

struct ClipRecipe {
  std::string background;
  int fps = 25;
  double seconds = 3;
  double beamX = 0, beamY = 0, beamLength = 0, beamTurns = 0;
  toolkit::Colour beamColour{1, 1, 0.8, 0.5};
  double fadeIn = 0;
};

ClipRecipe ReadClipRecipe(const std::string& path) {
  ClipRecipe recipe;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (const toolkit::RecipeLine& line : toolkit::ReadRecipe(path)) {
    const std::string& command = line.Command();
    if (command == "background") {
      recipe.background = (folder / line.Text(1)).string();
    } else if (command == "fps") {
      recipe.fps = line.Int(1);
      if (recipe.fps < 1 || recipe.fps > 60) line.Fail("fps 1 to 60");
    } else if (command == "seconds") {
      recipe.seconds = line.Number(1);
      if (recipe.seconds <= 0 || recipe.seconds > 30) line.Fail("seconds 0 to 30");
    } else if (command == "beam") {
      line.Expect(5);
      recipe.beamX = line.Number(1);
      recipe.beamY = line.Number(2);
      recipe.beamLength = line.Number(3);
      recipe.beamTurns = line.Number(4);
      recipe.beamColour = line.ColourAt(5);
    } else if (command == "fadein") {
      recipe.fadeIn = line.Number(1);
    } else {
      line.Fail("unknown command '" + command + "'");
    }
  }
  if (recipe.background.empty()) toolkit::Fail(path + ": needs 'background'");
  return recipe;
}

// Copies the still into a premultiplied cairo surface.
void LoadStill(cairo_surface_t* surface, const toolkit::Picture& still) {
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < still.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < still.width; ++x) {
      const uint8_t* p = still.Pixel(x, y);
      uint32_t a = p[3];
      auto pre = [a](uint8_t v) { return static_cast<uint32_t>((v * a + 127) / 255); };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// A soft wedge of light from the lamp, pointing at the angle (radians).
void DrawBeam(cairo_t* cairo, const ClipRecipe& recipe, double angle) {
  const toolkit::Colour& c = recipe.beamColour;
  cairo_save(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_ADD);
  cairo_translate(cairo, recipe.beamX, recipe.beamY);
  // Seen from the side, the turning beam is long when it points sideways and short when
  // it points at or away from the viewer.
  double reach = recipe.beamLength * (0.25 + 0.75 * std::fabs(std::cos(angle)));
  double direction = std::cos(angle) >= 0 ? 1 : -1;
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, direction * reach, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0, c.r, c.g, c.b, c.a);
  cairo_pattern_add_color_stop_rgba(fade, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cairo, fade);
  double spread = reach * 0.18;
  cairo_move_to(cairo, 0, -2);
  cairo_line_to(cairo, direction * reach, -spread);
  cairo_line_to(cairo, direction * reach, spread);
  cairo_line_to(cairo, 0, 2);
  cairo_close_path(cairo);
  cairo_fill(cairo);
  cairo_pattern_destroy(fade);
  cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, 14);
  cairo_pattern_add_color_stop_rgba(glow, 0, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(glow, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cairo, glow);
  cairo_paint(cairo);
  cairo_pattern_destroy(glow);
  cairo_restore(cairo);
}

}  // namespace

int main(int argc, char** argv) {
  toolkit::SetToolName("tool_video");
  toolkit::ToolArguments arguments = toolkit::ParseArguments(
      argc, argv, 2, {"--fonts"}, "tool_video <recipe> <out.ogv> --fonts <folder>");
  const std::string& specPath = arguments.positional[0];
  const std::string& output = arguments.positional[1];
  std::string fonts = arguments.Option("--fonts");
  ClipRecipe recipe = ReadClipRecipe(specPath);
  toolkit::Picture still = paint::PaintRecipe(recipe.background, fonts);
  if (still.width % 2 || still.height % 2) toolkit::Fail("the clip needs an even width and height");

  video::TheoraWriter writer(still.width, still.height, recipe.fps);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, still.width, still.height);
  cairo_t* cairo = cairo_create(surface);
  int frames = static_cast<int>(std::lround(recipe.seconds * recipe.fps));
  for (int frame = 0; frame < frames; ++frame) {
    double t = static_cast<double>(frame) / recipe.fps;
    LoadStill(surface, still);
    if (recipe.beamLength > 0) DrawBeam(cairo, recipe, 2 * M_PI * recipe.beamTurns * t / recipe.seconds);
    if (recipe.fadeIn > 0 && t < recipe.fadeIn) {
      cairo_set_source_rgba(cairo, 0, 0, 0, 1 - t / recipe.fadeIn);
      cairo_paint(cairo);
    }
    cairo_surface_flush(surface);
    writer.AddFrame(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                    frame + 1 == frames);
  }
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
  std::vector<uint8_t> bytes = writer.Finish();
  toolkit::WriteFileAtomically(output, bytes.data(), bytes.size());
  return 0;
}
