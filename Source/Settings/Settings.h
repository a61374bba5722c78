// The game's tuning values from "Settings.xml": timings of hints, tips and transitions,
// sound panning and fades, partly one value per difficulty.
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/Path.h"

// The difficulties a per-difficulty value is indexed by.
enum Difficulty : int { kDifficultyCasual = 0, kDifficultyAdvanced = 1, kDifficultyCount = 2 };

struct Settings {
    // A per-difficulty pair, [0] casual and [1] advanced.
    using Pair = float[kDifficultyCount];

    float HintRadius = 1.0f;
    Pair HintFillUpTime = {0.0f, 0.0f};
    Pair HintTimeStep = {0.0f, 0.0f};
    Pair HintFillUpTimeISPY = {0.0f, 0.0f};
    Pair HintTimeStepISPY = {0.0f, 0.0f};
    Pair SkipPuzzleFillUpTime = {0.0f, 0.0f};
    Pair SkipPuzzleTimeStep = {0.0f, 0.0f};
    Pair FirstTipTime = {0.0f, 0.0f};
    Pair TipTime = {0.0f, 0.0f};
    Pair TipTimeStep = {0.0f, 0.0f};
    float CircleSpeed = 40.0f;
    Ovek::Color PuzzleFadeColor{0, 0, 0, 200};
    float PanaramaCoefficient = 0.15f;
    float AmbientTrackStartDelay = 0.0f;
    float AmbientTrackPause = 0.0f;
    float FadeInPeriod = 0.0f;
    float FadeOutPeriod = 0.0f;
    float TransitionLevelTime = 0.0f;
    float TransitionScalePivate = 1.0f;
    float VolumeAmbientPuzzle = 0.0f;

    // A value that grows along the story: first[difficulty] + step[difficulty] x the
    // location's index. A difficulty outside the two known ones counts as casual.
    static float ForLocation(const Pair& first, const Pair& step, int difficulty, int locationIndex);

    // Reads the "Settings" elements of a file over the current values: each attribute
    // that is present and readable replaces its value, the others stay, except
    // "TransitionScalePivate", which falls back to 1. A missing file changes nothing;
    // false then.
    bool Load(const tesk::vfs::Path& file);
};

// The one settings record of the program.
extern Settings gSettings;
