// A small additive and noise synthesiser driven by score files.
#pragma once
#include <string>
#include <vector>

namespace sound {

struct Rendered {
  int rate = 44100;
  int channels = 1;
  float quality = 0.4f;                     // Vorbis VBR quality, -0.1 to 1
  std::vector<std::vector<float>> samples;  // one array per channel, -1..1
  size_t FrameCount() const { return samples.empty() ? 0 : samples[0].size(); }
};

// Score commands (times and durations in seconds, pan -1 left .. 1 right):
//   rate HZ | channels 1|2 | length SECONDS | quality Q | loop | normalize PEAK
//   tone START DUR WAVE FREQ FREQ_END AMP ATTACK RELEASE [PAN]
//   noise START DUR AMP ATTACK RELEASE CUTOFF SEED [PAN]
//   swell START DUR AMP PERIOD CUTOFF SEED [PAN]       noise rising and falling: surf
//   notes START BPM WAVE AMP ATTACK RELEASE "SEQUENCE" [PAN]
//   echo DELAY FEEDBACK MIX
// Waves: sine, triangle, square, saw, organ, bell, pluck. A sequence is words NOTE:BEATS,
// where NOTE is like A3, C#4 or Bb2, several joined by '+' make a chord, and '-' rests.
// With "loop", sound that runs past the end is folded onto the start, so the sound repeats
// without a seam.
Rendered RenderScore(const std::string& path);

}  // namespace sound
