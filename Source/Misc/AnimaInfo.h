// AnimaInfo: the description of one animation placed on a level's scene ("Anima").
#pragma once

#include "tesk/core/GCRefable.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"

namespace VFS {
class IOArchive;
}

class AnimaInfo : public Ovek::GCRefable {
public:
    enum Blend : int32_t { kBlendNone = 0, kBlendAdd = 1, kBlendMul = 3 };
    enum Mode : int32_t { kOnce = 1, kLooped = 2, kPingPong = 3 };
    enum Rotation : int32_t { kRotNone = 0, kRotCycle = 1, kRotBounce = 2, kRotSine = 3 };

    // Reads the element into the record; the path becomes folder + path. Always true.
    bool Load(VFS::IOArchive& ar, const nstd::string& folder);

    nstd::string name;  // the path as written when not given
    nstd::string path;
    nstd::string folder;
    nstd::string parent;
    Vector3 pos;
    float angle = 0.0f;  // radians
    int32_t rows = 1;
    int32_t cols = 1;
    float fps = 0.0f;
    float scale = 1.0f;
    TVector2<float> speed;
    Fendle::TRect<int> rect;
    TVector2<float> tiledist;
    int32_t blend = kBlendNone;
    bool local_pos = false;
    bool invis = false;
    int32_t animation = kOnce;
    float rot_sector = 0.0f;  // radians
    float rot_phase = 0.0f;
    int32_t rot_type = kRotNone;
    float rot_period = 0.0f;
    TVector2<float> pivot;
};
