// tool_paint: draws one picture from a drawing recipe with cairo and writes it as PNG or JPEG.
//
//   tool_paint <recipe> <out.png|out.jpg> --fonts <folder> [--alpha <companion.png>] [--format grey]
//
// A JPEG has no alpha channel; with --alpha the picture's alpha is written beside it as a
// grey PNG companion (the engine pairs "name.jpg" with "name_.png"). With "--format grey"
// the PNG itself is the picture's alpha as 8-bit grey (masks that the game reads by byte).
#include <string>

#include "common/ToolArguments.h"
#include "common/ToolFiles.h"
#include "paint/RecipePainter.h"

namespace {

// JPEG quality of the backgrounds: high enough that gradients show no banding blocks.
constexpr int kJpegQuality = 90;

}  // namespace

int main(int argc, char** argv) {
  toolkit::SetToolName("tool_paint");
  toolkit::ToolArguments arguments = toolkit::ParseArguments(
      argc, argv, 2, {"--fonts", "--alpha", "--format"},
      "tool_paint <recipe> <out.png|out.jpg> --fonts <folder> [--alpha <png>] [--format grey]");
  const std::string& output = arguments.positional[1];
  toolkit::Picture picture = paint::PaintRecipe(arguments.positional[0], arguments.Option("--fonts"));
  std::string extension = toolkit::ExtensionOf(output);
  const std::string format = arguments.Option("--format");
  if (!format.empty() && format != "grey") toolkit::Fail("unknown format: " + format);
  if (extension == "png" && format == "grey") {
    toolkit::WriteAlphaPng(output, picture);
  } else if (extension == "png") {
    toolkit::WritePng(output, picture, true);
  } else if (extension == "jpg") {
    toolkit::WriteJpeg(output, picture, kJpegQuality);
  } else {
    toolkit::Fail("output must end in .png or .jpg: " + output);
  }
  std::string alpha = arguments.Option("--alpha");
  if (!alpha.empty()) toolkit::WriteAlphaPng(alpha, picture);
  return 0;
}
