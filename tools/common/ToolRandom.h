// The engine's random generator, used by the generators for grain, scatter and noise.
#pragma once
#include <cstdint>

namespace toolkit {

// Same sequence as the engine's generator: state = state * 214013 + 2531011, value = bits 16-30.
class ToolRandom {
 public:
  explicit ToolRandom(uint32_t seed) : mState(seed) {}
  int Next() {
    mState = mState * 214013u + 2531011u;
    return static_cast<int>((mState >> 16) & 0x7FFF);
  }
  // Uniform in [0, 1).
  double Unit() { return Next() / 32768.0; }
  // Uniform in [low, high).
  double Range(double low, double high) { return low + (high - low) * Unit(); }

 private:
  uint32_t mState;
};

}  // namespace toolkit
