// Interpreter of drawing recipes: commands that build paths and fill them with cairo.
//
// Commands (angles in degrees, colours "#RRGGBB" or "#RRGGBBAA"):
//   size W H                      canvas, transparent; must come first
//   colour C                      solid paint
//   linear X0 Y0 X1 Y1 (OFFSET C)...        linear gradient paint
//   radial X0 Y0 R0 X1 Y1 R1 (OFFSET C)...  radial gradient paint
//   paint [ALPHA]                 covers the clip area with the paint
//   rect X Y W H | round X Y W H R | circle X Y R | ellipse X Y RX RY
//   poly X Y X Y ...              closed polygon
//   move X Y | line X Y | curve X1 Y1 X2 Y2 X3 Y3 | arc X Y R A0 A1 | close
//   fill | fillkeep | stroke WIDTH | strokekeep WIDTH | clip | newpath
//   push | pop | translate X Y | rotate A | scale SX SY
//   operator over|add|multiply|screen|overlay|darken|lighten|source
//   font FILE SIZE                a font file of the font folder
//   text X Y "TEXT" [left|center|right]       fills the text (Y is the baseline)
//   textpath X Y "TEXT" [left|center|right]   adds the text outline to the path
//   scatter SEED COUNT X Y W H RMIN RMAX      random discs in the paint's colour
//   grain SEED AMOUNT             deterministic noise over the whole picture
//   repeat N DX DY ... end        the block N times, shifted by (DX, DY) each time
//   include FILE                  the commands of another recipe (same folder)
//   place FILE X Y [SCALE [ANGLE]]  the picture of another recipe (same folder), painted on
//                                 its own canvas and set down centred at X Y, scaled and
//                                 turned by ANGLE as a level sets down an object's picture
#include "paint/RecipePainter.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "common/RecipeReader.h"
#include "common/ToolFiles.h"
#include "common/ToolRandom.h"

namespace paint {

namespace {

using toolkit::RecipeLine;

// Includes and placed pictures nest at most this deep: deeper means a recipe includes or
// places itself.
constexpr int kMaxIncludeDepth = 8;

constexpr double kDegrees = M_PI / 180.0;

cairo_user_data_key_t kFaceKey;

void CloseFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

std::vector<RecipeLine> ExpandIncludes(const std::string& path, int depth) {
  if (depth > kMaxIncludeDepth) toolkit::Fail("includes nest too deep at " + path);
  std::vector<RecipeLine> out;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (RecipeLine& line : toolkit::ReadRecipe(path)) {
    if (line.Command() != "include") {
      out.push_back(std::move(line));
      continue;
    }
    std::vector<RecipeLine> inner = ExpandIncludes((folder / line.Text(1)).string(), depth + 1);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

class RecipePainter {
 public:
  RecipePainter(std::vector<RecipeLine> lines, std::string fontFolder)
      : mLines(std::move(lines)), mFontFolder(std::move(fontFolder)) {}

  // The painter of a placed picture: it takes its fonts from the painter that places it.
  RecipePainter(std::vector<RecipeLine> lines, RecipePainter& placer)
      : mLines(std::move(lines)),
        mFontFolder(placer.mFontFolder),
        mFontOwner(placer.mFontOwner),
        mDepth(placer.mDepth + 1) {}

  ~RecipePainter() {
    if (mCairo) cairo_destroy(mCairo);
    if (mSurface) cairo_surface_destroy(mSurface);
    if (mFontOwner != this) return;
    for (auto& [name, face] : mCairoFaces) cairo_font_face_destroy(face);
    // cairo keeps faces in its caches after the last reference; emptying them runs the
    // user-data hook that closes each FreeType face before the library goes.
    cairo_debug_reset_static_data();
    if (mFreeType) FT_Done_FreeType(mFreeType);
  }

  toolkit::Picture Run() {
    PaintAll();
    return TakePicture();
  }

  // Runs the recipe and hands over its canvas (the caller destroys it).
  cairo_surface_t* RunToSurface() {
    PaintAll();
    cairo_surface_flush(mSurface);
    return cairo_surface_reference(mSurface);
  }

 private:
  // Runs lines [first, last); a "repeat" runs its block and continues after its "end".
  void RunBlock(size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      const RecipeLine& line = mLines[i];
      if (line.Command() == "repeat") {
        size_t end = FindBlockEnd(i, last);
        RunRepeat(line, i + 1, end);
        i = end;
      } else if (line.Command() == "end") {
        line.Fail("'end' without 'repeat'");
      } else {
        RunCommand(line);
      }
    }
  }

  size_t FindBlockEnd(size_t start, size_t last) const {
    int depth = 0;
    for (size_t i = start; i < last; ++i) {
      if (mLines[i].Command() == "repeat") ++depth;
      if (mLines[i].Command() == "end" && --depth == 0) return i;
    }
    mLines[start].Fail("'repeat' without 'end'");
  }

  void RunRepeat(const RecipeLine& line, size_t first, size_t last) {
    line.Expect(3);
    int count = line.Int(1);
    double dx = line.Number(2), dy = line.Number(3);
    cairo_save(mCairo);
    for (int n = 0; n < count; ++n) {
      RunBlock(first, last);
      cairo_translate(mCairo, dx, dy);
    }
    cairo_restore(mCairo);
  }

  void RunCommand(const RecipeLine& line) {
    static const std::map<std::string, void (RecipePainter::*)(const RecipeLine&)> kCommands = {
        {"size", &RecipePainter::Size},        {"colour", &RecipePainter::SolidColour},
        {"color", &RecipePainter::SolidColour}, {"linear", &RecipePainter::Linear},
        {"radial", &RecipePainter::Radial},    {"paint", &RecipePainter::Paint},
        {"rect", &RecipePainter::Rect},        {"round", &RecipePainter::RoundRect},
        {"circle", &RecipePainter::Circle},    {"ellipse", &RecipePainter::Ellipse},
        {"poly", &RecipePainter::Poly},        {"move", &RecipePainter::Move},
        {"line", &RecipePainter::Line},        {"curve", &RecipePainter::Curve},
        {"arc", &RecipePainter::Arc},          {"close", &RecipePainter::Close},
        {"fill", &RecipePainter::Fill},        {"fillkeep", &RecipePainter::FillKeep},
        {"stroke", &RecipePainter::Stroke},    {"strokekeep", &RecipePainter::StrokeKeep},
        {"clip", &RecipePainter::Clip},        {"newpath", &RecipePainter::NewPath},
        {"push", &RecipePainter::Push},        {"pop", &RecipePainter::Pop},
        {"translate", &RecipePainter::Translate}, {"rotate", &RecipePainter::Rotate},
        {"scale", &RecipePainter::Scale},      {"operator", &RecipePainter::Operator},
        {"font", &RecipePainter::Font},        {"text", &RecipePainter::Text},
        {"textpath", &RecipePainter::TextPath}, {"scatter", &RecipePainter::Scatter},
        {"grain", &RecipePainter::Grain},      {"place", &RecipePainter::Place},
    };
    auto found = kCommands.find(line.Command());
    if (found == kCommands.end()) line.Fail("unknown command '" + line.Command() + "'");
    if (!mCairo && line.Command() != "size") line.Fail("'size' must come first");
    (this->*found->second)(line);
  }

  void PaintAll() {
    if (mLines.empty() || mLines[0].Command() != "size") {
      toolkit::Fail("a recipe starts with 'size W H'");
    }
    RunBlock(0, mLines.size());
  }

  void Place(const RecipeLine& line) {
    line.Expect(3);
    if (mDepth >= kMaxIncludeDepth) line.Fail("placed pictures nest too deep");
    const std::string path = (std::filesystem::path(line.File()).parent_path() / line.Text(1)).string();
    double scale = line.Count() > 4 ? line.Number(4) : 1.0;
    double angle = line.Count() > 5 ? line.Number(5) : 0.0;
    if (scale <= 0) line.Fail("the scale of a placed picture must be positive");
    RecipePainter inner(ExpandIncludes(path, mDepth + 1), *this);
    cairo_surface_t* picture = inner.RunToSurface();
    double width = cairo_image_surface_get_width(picture);
    double height = cairo_image_surface_get_height(picture);
    cairo_save(mCairo);
    cairo_translate(mCairo, line.Number(2), line.Number(3));
    cairo_rotate(mCairo, angle * kDegrees);
    cairo_scale(mCairo, scale, scale);
    cairo_set_source_surface(mCairo, picture, -width / 2, -height / 2);
    cairo_paint(mCairo);
    cairo_restore(mCairo);
    cairo_surface_destroy(picture);
  }

  void Size(const RecipeLine& line) {
    line.Expect(2);
    if (mCairo) line.Fail("'size' given twice");
    int width = line.Int(1), height = line.Int(2);
    if (width < 1 || height < 1 || width > 4096 || height > 4096) line.Fail("bad canvas size");
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    mCairo = cairo_create(mSurface);
    cairo_set_antialias(mCairo, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_join(mCairo, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(mCairo, CAIRO_LINE_CAP_ROUND);
  }

  void SolidColour(const RecipeLine& line) {
    toolkit::Colour c = line.ColourAt(1);
    cairo_set_source_rgba(mCairo, c.r, c.g, c.b, c.a);
  }

  void AddStops(cairo_pattern_t* pattern, const RecipeLine& line, size_t first) {
    if (line.Count() <= first || (line.Count() - first) % 2 != 0) {
      line.Fail("gradient stops come in pairs: OFFSET COLOUR");
    }
    for (size_t i = first; i < line.Count(); i += 2) {
      toolkit::Colour c = line.ColourAt(i + 1);
      cairo_pattern_add_color_stop_rgba(pattern, line.Number(i), c.r, c.g, c.b, c.a);
    }
    cairo_set_source(mCairo, pattern);
    cairo_pattern_destroy(pattern);
  }

  void Linear(const RecipeLine& line) {
    line.Expect(6);
    AddStops(cairo_pattern_create_linear(line.Number(1), line.Number(2), line.Number(3),
                                         line.Number(4)),
             line, 5);
  }

  void Radial(const RecipeLine& line) {
    line.Expect(8);
    AddStops(cairo_pattern_create_radial(line.Number(1), line.Number(2), line.Number(3),
                                         line.Number(4), line.Number(5), line.Number(6)),
             line, 7);
  }

  void Paint(const RecipeLine& line) {
    if (line.Count() > 1) {
      cairo_paint_with_alpha(mCairo, line.Number(1));
    } else {
      cairo_paint(mCairo);
    }
  }

  void Rect(const RecipeLine& line) {
    line.Expect(4);
    cairo_rectangle(mCairo, line.Number(1), line.Number(2), line.Number(3), line.Number(4));
  }

  void RoundRect(const RecipeLine& line) {
    line.Expect(5);
    double x = line.Number(1), y = line.Number(2), w = line.Number(3), h = line.Number(4);
    double r = std::min(line.Number(5), std::min(w, h) / 2);
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, x + w - r, y + r, r, -90 * kDegrees, 0);
    cairo_arc(mCairo, x + w - r, y + h - r, r, 0, 90 * kDegrees);
    cairo_arc(mCairo, x + r, y + h - r, r, 90 * kDegrees, 180 * kDegrees);
    cairo_arc(mCairo, x + r, y + r, r, 180 * kDegrees, 270 * kDegrees);
    cairo_close_path(mCairo);
  }

  void Circle(const RecipeLine& line) {
    line.Expect(3);
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, line.Number(1), line.Number(2), line.Number(3), 0, 2 * M_PI);
    cairo_close_path(mCairo);
  }

  void Ellipse(const RecipeLine& line) {
    line.Expect(4);
    double rx = line.Number(3), ry = line.Number(4);
    if (rx <= 0 || ry <= 0) line.Fail("ellipse radii must be positive");
    cairo_save(mCairo);
    cairo_translate(mCairo, line.Number(1), line.Number(2));
    cairo_scale(mCairo, rx, ry);
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(mCairo);
    cairo_restore(mCairo);
  }

  void Poly(const RecipeLine& line) {
    if (line.Count() < 7 || line.Count() % 2 == 0) line.Fail("poly needs at least 3 points");
    cairo_move_to(mCairo, line.Number(1), line.Number(2));
    for (size_t i = 3; i + 1 < line.Count(); i += 2) {
      cairo_line_to(mCairo, line.Number(i), line.Number(i + 1));
    }
    cairo_close_path(mCairo);
  }

  void Move(const RecipeLine& line) {
    line.Expect(2);
    cairo_move_to(mCairo, line.Number(1), line.Number(2));
  }

  void Line(const RecipeLine& line) {
    line.Expect(2);
    cairo_line_to(mCairo, line.Number(1), line.Number(2));
  }

  void Curve(const RecipeLine& line) {
    line.Expect(6);
    cairo_curve_to(mCairo, line.Number(1), line.Number(2), line.Number(3), line.Number(4),
                   line.Number(5), line.Number(6));
  }

  void Arc(const RecipeLine& line) {
    line.Expect(5);
    cairo_arc(mCairo, line.Number(1), line.Number(2), line.Number(3), line.Number(4) * kDegrees,
              line.Number(5) * kDegrees);
  }

  void Close(const RecipeLine&) { cairo_close_path(mCairo); }
  void Fill(const RecipeLine&) { cairo_fill(mCairo); }
  void FillKeep(const RecipeLine&) { cairo_fill_preserve(mCairo); }
  void Clip(const RecipeLine&) { cairo_clip(mCairo); }
  void NewPath(const RecipeLine&) { cairo_new_path(mCairo); }
  void Push(const RecipeLine&) { cairo_save(mCairo); }

  void Stroke(const RecipeLine& line) {
    line.Expect(1);
    cairo_set_line_width(mCairo, line.Number(1));
    cairo_stroke(mCairo);
  }

  void StrokeKeep(const RecipeLine& line) {
    line.Expect(1);
    cairo_set_line_width(mCairo, line.Number(1));
    cairo_stroke_preserve(mCairo);
  }

  void Pop(const RecipeLine& line) {
    cairo_restore(mCairo);
    if (cairo_status(mCairo) != CAIRO_STATUS_SUCCESS) line.Fail("'pop' without 'push'");
  }

  void Translate(const RecipeLine& line) {
    line.Expect(2);
    cairo_translate(mCairo, line.Number(1), line.Number(2));
  }

  void Rotate(const RecipeLine& line) {
    line.Expect(1);
    cairo_rotate(mCairo, line.Number(1) * kDegrees);
  }

  void Scale(const RecipeLine& line) {
    line.Expect(2);
    cairo_scale(mCairo, line.Number(1), line.Number(2));
  }

  void Operator(const RecipeLine& line) {
    static const std::map<std::string, cairo_operator_t> kOperators = {
        {"over", CAIRO_OPERATOR_OVER},       {"add", CAIRO_OPERATOR_ADD},
        {"multiply", CAIRO_OPERATOR_MULTIPLY}, {"screen", CAIRO_OPERATOR_SCREEN},
        {"overlay", CAIRO_OPERATOR_OVERLAY}, {"darken", CAIRO_OPERATOR_DARKEN},
        {"lighten", CAIRO_OPERATOR_LIGHTEN}, {"source", CAIRO_OPERATOR_SOURCE},
        {"erase", CAIRO_OPERATOR_DEST_OUT},
    };
    auto found = kOperators.find(line.Text(1));
    if (found == kOperators.end()) line.Fail("unknown operator " + line.Text(1));
    cairo_set_operator(mCairo, found->second);
  }

  cairo_font_face_t* FontFace(const RecipeLine& line, const std::string& file) {
    if (mFontOwner != this) return mFontOwner->FontFace(line, file);
    auto found = mCairoFaces.find(file);
    if (found != mCairoFaces.end()) return found->second;
    if (!mFreeType && FT_Init_FreeType(&mFreeType) != 0) line.Fail("FreeType did not start");
    std::string path = (std::filesystem::path(mFontFolder) / file).string();
    FT_Face face = nullptr;
    if (FT_New_Face(mFreeType, path.c_str(), 0, &face) != 0) line.Fail("cannot open font " + path);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, CloseFace);
    mCairoFaces[file] = cairoFace;
    return cairoFace;
  }

  void Font(const RecipeLine& line) {
    line.Expect(2);
    cairo_set_font_face(mCairo, FontFace(line, line.Text(1)));
    cairo_set_font_size(mCairo, line.Number(2));
    // Unhinted outlines with grey antialiasing: the same pixels on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(mCairo, options);
    cairo_font_options_destroy(options);
    mHasFont = true;
  }

  void TextOutline(const RecipeLine& line) {
    line.Expect(3);
    if (!mHasFont) line.Fail("'font' must come before text");
    const std::string& text = line.Text(3);
    std::string align = line.Count() > 4 ? line.Text(4) : "left";
    cairo_text_extents_t extents;
    cairo_text_extents(mCairo, text.c_str(), &extents);
    double x = line.Number(1);
    if (align == "center") {
      x -= extents.x_advance / 2;
    } else if (align == "right") {
      x -= extents.x_advance;
    } else if (align != "left") {
      line.Fail("alignment is left, center or right");
    }
    cairo_move_to(mCairo, x, line.Number(2));
    cairo_text_path(mCairo, text.c_str());
  }

  void Text(const RecipeLine& line) {
    TextOutline(line);
    cairo_fill(mCairo);
  }

  void TextPath(const RecipeLine& line) { TextOutline(line); }

  void Scatter(const RecipeLine& line) {
    line.Expect(8);
    toolkit::ToolRandom random(static_cast<uint32_t>(line.Int(1)));
    int count = line.Int(2);
    double x = line.Number(3), y = line.Number(4), w = line.Number(5), h = line.Number(6);
    double rMin = line.Number(7), rMax = line.Number(8);
    for (int i = 0; i < count; ++i) {
      double cx = random.Range(x, x + w), cy = random.Range(y, y + h);
      double r = random.Range(rMin, rMax);
      double alpha = random.Range(0.35, 1.0);
      cairo_new_sub_path(mCairo);
      cairo_arc(mCairo, cx, cy, r, 0, 2 * M_PI);
      cairo_save(mCairo);
      cairo_clip(mCairo);
      cairo_paint_with_alpha(mCairo, alpha);
      cairo_restore(mCairo);
    }
  }

  void Grain(const RecipeLine& line) {
    line.Expect(2);
    toolkit::ToolRandom random(static_cast<uint32_t>(line.Int(1)));
    double amount = line.Number(2);
    cairo_surface_flush(mSurface);
    unsigned char* data = cairo_image_surface_get_data(mSurface);
    int stride = cairo_image_surface_get_stride(mSurface);
    int width = cairo_image_surface_get_width(mSurface);
    int height = cairo_image_surface_get_height(mSurface);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x) row[x] = AddGrain(row[x], (random.Unit() - 0.5) * amount);
    }
    cairo_surface_mark_dirty(mSurface);
  }

  // Shifts the three colour channels of a premultiplied pixel by delta (scaled by alpha).
  static uint32_t AddGrain(uint32_t pixel, double delta) {
    int alpha = static_cast<int>(pixel >> 24);
    if (alpha == 0) return pixel;
    int shift = static_cast<int>(std::lround(delta * alpha / 255.0));
    uint32_t out = pixel & 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel) {
      int value = static_cast<int>((pixel >> (channel * 8)) & 0xFF) + shift;
      value = std::clamp(value, 0, alpha);
      out |= static_cast<uint32_t>(value) << (channel * 8);
    }
    return out;
  }

  toolkit::Picture TakePicture() {
    cairo_surface_flush(mSurface);
    int width = cairo_image_surface_get_width(mSurface);
    int height = cairo_image_surface_get_height(mSurface);
    int stride = cairo_image_surface_get_stride(mSurface);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    toolkit::Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x) Unpremultiply(row[x], picture.Pixel(x, y));
    }
    return picture;
  }

  static void Unpremultiply(uint32_t pixel, uint8_t* out) {
    unsigned alpha = pixel >> 24;
    for (int channel = 0; channel < 3; ++channel) {
      unsigned value = (pixel >> (16 - channel * 8)) & 0xFF;
      out[channel] = alpha == 0 ? 0 : static_cast<uint8_t>((value * 255 + alpha / 2) / alpha);
    }
    out[3] = static_cast<uint8_t>(alpha);
  }

  std::vector<RecipeLine> mLines;
  std::string mFontFolder;
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mCairo = nullptr;
  FT_Library mFreeType = nullptr;
  std::map<std::string, cairo_font_face_t*> mCairoFaces;
  bool mHasFont = false;
  // Whose FreeType library and faces the fonts come from: this painter's own, or those of
  // the painter that places this one's picture.
  RecipePainter* mFontOwner = this;
  int mDepth = 0;
};

}  // namespace

toolkit::Picture PaintRecipe(const std::string& recipePath, const std::string& fontFolder) {
  RecipePainter painter(ExpandIncludes(recipePath, 0), fontFolder);
  return painter.Run();
}

}  // namespace paint
