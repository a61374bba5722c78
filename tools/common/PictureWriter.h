// PNG and JPEG writers for the generators: fixed settings, no time stamps, same bytes each run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolkit {

// A picture in straight (not premultiplied) RGBA, 4 bytes per pixel, rows top to bottom.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Picture() = default;
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes RGBA (colour type 6), or RGB when withAlpha is false.
void WritePng(const std::string& path, const Picture& picture, bool withAlpha);

// Writes the alpha channel alone as an 8-bit grey PNG: the alpha companion that the
// engine pairs with a colour picture of the same name.
void WriteAlphaPng(const std::string& path, const Picture& picture);

// Writes the colour channels as a baseline JPEG of the given quality (1-100).
void WriteJpeg(const std::string& path, const Picture& picture, int quality);

}  // namespace toolkit
