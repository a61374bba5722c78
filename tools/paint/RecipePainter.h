// Interpreter of drawing recipes: commands that build paths and fill them with cairo.
#pragma once
#include <string>

#include "common/PictureWriter.h"

namespace paint {

// Runs the recipe and returns the finished picture in straight RGBA. Fonts named by the
// recipe's "font" command are loaded from fontFolder.
toolkit::Picture PaintRecipe(const std::string& recipePath, const std::string& fontFolder);

}  // namespace paint
