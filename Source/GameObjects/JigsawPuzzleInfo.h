// JigsawPuzzleInfo: the jigsaw puzzle of a level ("JigsawPuzzleMode"), which the level reads
// and its jigsaw pieces share.
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace VFS {
class IOArchive;
}

// The jigsaw puzzle of a level ("JigsawPuzzleMode").
class JigsawPuzzleInfo : public Ovek::GCRefable {
public:
    // Reads the element; a missing or wrong "delta", "speed", "auto_solve_obj_pos" or
    // "rect" is a content error that ends the game (the reading goes on to the end).
    bool Load(VFS::IOArchive& ar, const nstd::string& levelName);

    int32_t pieceCount = 0;  // counted by the level's jigsaw pieces as they are made
    int32_t delta = 0;
    int32_t speed = 0;
    nstd::string auto_solve_obj_name;  // qualified
    Vector3 auto_solve_obj_pos;
    Fendle::TRect<int> rect;  // top-left corner and size (given by its centre)
    bool rotation = false;    // "type" is "rotation"

    // Play state that the pieces of this one puzzle share: the mouse moved the pressed
    // piece of a rotation puzzle; the pieces that arrived while the puzzle assembles itself.
    bool moved = false;
    int32_t arrived = 0;
};

using JigsawPuzzleInfoPtr = boost::intrusive_ptr<JigsawPuzzleInfo>;
