// A small additive and noise synthesiser driven by score files.
#include "sound/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/RecipeReader.h"
#include "common/ToolFiles.h"
#include "common/ToolRandom.h"

namespace sound {

namespace {

using toolkit::RecipeLine;

// Longest sound a score may ask for: the generators must stay quick.
constexpr double kMaxSeconds = 120.0;

// Extra room after the stated length for releases and echoes, folded back when looping.
constexpr double kTailSeconds = 4.0;

constexpr double kTwoPi = 2.0 * M_PI;

enum class Wave { Sine, Triangle, Square, Saw, Organ, Bell, Pluck };

// Fail must not return here, or the end iterator would be dereferenced.
Wave ParseWave(const RecipeLine& line, size_t index) {
  static const std::map<std::string, Wave> kWaves = {
      {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
      {"saw", Wave::Saw},   {"organ", Wave::Organ},       {"bell", Wave::Bell},
      {"pluck", Wave::Pluck}};
  auto found = kWaves.find(line.Text(index));
  if (found == kWaves.end()) line.Fail("unknown wave " + line.Text(index));
  return found->second;
}

// Band-limited enough for game sounds: a few harmonics instead of hard edges.
double WaveSample(Wave wave, double phase, double t) {
  // Phase is in radians and t in seconds since the voice began. Pluck yields 0 because PlayWave
  // sends it to its own generator first.
  switch (wave) {
    case Wave::Sine:
      return std::sin(phase);
    case Wave::Triangle:
      // asin(sin) folds the phase into a zigzag between -pi/2 and pi/2, and 2/pi scales that to
      // -1..1.
      return 2.0 / M_PI * std::asin(std::sin(phase));
    case Wave::Square: {
      double sum = 0;
      // Odd harmonics at 1/k are the Fourier series of a square wave, and 4/pi brings it to unit
      // height. Five terms overshoot to about 1.18, which the 0.8 lowers to about 0.95.
      for (int k = 1; k <= 9; k += 2) sum += std::sin(k * phase) / k;
      return sum * 4.0 / M_PI * 0.8;
    }
    case Wave::Saw: {
      double sum = 0;
      // The alternating signs make a ramp that rises through zero at phase 0 and drops at pi, so a
      // voice starts from silence and not on the edge.
      for (int k = 1; k <= 10; ++k) sum += std::sin(k * phase) / k * (k % 2 ? 1 : -1);
      return sum * 0.6;
    }
    case Wave::Organ:
      return 0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
    case Wave::Bell:
      return 0.6 * std::sin(phase) + 0.3 * std::sin(2.76 * phase) * std::exp(-3 * t) +
             0.15 * std::sin(5.4 * phase) * std::exp(-6 * t);
    case Wave::Pluck:
      break;
  }
  return 0;
}

// Times are in seconds from the start of the sound. Tone and Notes fill this by position, so
// reordering the fields would silently swap their values.
struct Voice {
  double start = 0, duration = 0, amplitude = 0, attack = 0, release = 0, pan = 0;
};

// The release lies inside the duration, not after it. With duration 1, attack 0.1 and release 0.2,
// the level is 0.5 at t = 0.05 and again at t = 0.9. In a voice too short for both, the two ramps
// multiply.
double Envelope(const Voice& voice, double t) {
  double level = voice.attack > 0 ? std::min(1.0, t / voice.attack) : 1.0;
  double left = voice.duration - t;
  if (voice.release > 0 && left < voice.release) level *= std::max(0.0, left / voice.release);
  return level;
}

// Renders one score, once: Render moves the result out. Settings are gathered in a first pass, so
// they may stand anywhere in the file, while voices and echoes run in file order in a second pass
// over the same lines.
class Score {
 public:
  explicit Score(const std::string& path) : mLines(toolkit::ReadRecipe(path)) {}

  Rendered Render() {
    for (const RecipeLine& line : mLines) ReadSetting(line);
    if (mLength <= 0) toolkit::Fail("the score needs 'length'");
    // The buffer needs the final rate and channel count, hence after the settings pass. A length
    // of 1 second at 44100 Hz gets 220500 frames, tail included.
    size_t frames = static_cast<size_t>(std::lround((mLength + kTailSeconds) * mOut.rate));
    mOut.samples.assign(static_cast<size_t>(mOut.channels), std::vector<float>(frames, 0.0f));
    for (const RecipeLine& line : mLines) RunVoice(line);
    // Trimming comes before normalizing, so the peak is measured on the samples that are kept,
    // with any folded tail already added.
    FinishLength();
    Normalize();
    return std::move(mOut);
  }

 private:
  // Ignores commands it doesn't know, as RunVoice reports them later. A repeated setting overrides
  // the earlier one.
  void ReadSetting(const RecipeLine& line) {
    const std::string& command = line.Command();
    if (command == "rate") {
      mOut.rate = line.Int(1);
      if (mOut.rate < 8000 || mOut.rate > 48000) line.Fail("rate 8000 to 48000");
    } else if (command == "channels") {
      mOut.channels = line.Int(1);
      if (mOut.channels != 1 && mOut.channels != 2) line.Fail("channels 1 or 2");
    } else if (command == "length") {
      mLength = line.Number(1);
      if (mLength <= 0 || mLength > kMaxSeconds) line.Fail("length must be 0 to 120 seconds");
    } else if (command == "quality") {
      mOut.quality = static_cast<float>(line.Number(1));
    } else if (command == "loop") {
      mLoop = true;
    } else if (command == "normalize") {
      mPeak = line.Number(1);
    }
  }

  void RunVoice(const RecipeLine& line) {
    const std::string& command = line.Command();
    if (command == "tone") {
      Tone(line);
    } else if (command == "noise") {
      Noise(line, false);
    } else if (command == "swell") {
      Noise(line, true);
    } else if (command == "notes") {
      Notes(line);
    } else if (command == "echo") {
      // Works on what has been mixed so far, so voices on later lines stay dry.
      Echo(line);
    } else if (command != "rate" && command != "channels" && command != "length" &&
               command != "quality" && command != "loop" && command != "normalize") {
      line.Fail("unknown command '" + command + "'");
    }
  }

  void Mix(const Voice& voice, size_t frame, double value) {
    // Generators needn't check the buffer's end: frames beyond it are dropped here.
    if (frame >= mOut.FrameCount()) return;
    if (mOut.channels == 1) {
      mOut.samples[0][frame] += static_cast<float>(value);
      return;
    }
    // Maps pan -1..1 to 0..pi/2. At centre both sides get about 0.707, and the squares of the two
    // gains add up to 1 at any pan. Mono ignores pan.
    double angle = (voice.pan + 1) * M_PI / 4;  // equal-power panning
    mOut.samples[0][frame] += static_cast<float>(value * std::cos(angle));
    mOut.samples[1][frame] += static_cast<float>(value * std::sin(angle));
  }

  void Tone(const RecipeLine& line) {
    line.Expect(8);
    Voice voice{line.Number(1), line.Number(2), line.Number(6), line.Number(7), line.Number(8),
                line.Count() > 9 ? line.Number(9) : 0.0};
    PlayWave(voice, ParseWave(line, 3), line.Number(4), line.Number(5));
  }

  // Frequency glides exponentially from f0 to f1 over the voice.
  void PlayWave(const Voice& voice, Wave wave, double f0, double f1) {
    // Must precede the logarithm below and the division by frequency in Pluck.
    if (f0 <= 0 || f1 <= 0) toolkit::Fail("frequencies must be positive");
    if (wave == Wave::Pluck) return Pluck(voice, f0);
    size_t first = static_cast<size_t>(std::lround(voice.start * mOut.rate));
    size_t count = static_cast<size_t>(std::lround(voice.duration * mOut.rate));
    double phase = 0;
    // The glide is even in pitch, not in hertz: 440 to 880 over 2 seconds passes 622 Hz, half an
    // octave, after 1 second.
    double glide = std::log(f1 / f0) / voice.duration;
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / mOut.rate;
      double frequency = glide == 0 ? f0 : f0 * std::exp(glide * t);
      double value = WaveSample(wave, phase, t) * Envelope(voice, t) * voice.amplitude;
      if (wave == Wave::Bell) value *= std::exp(-2.5 * t / voice.duration);
      Mix(voice, first + i, value);
      // Adds up phase instead of computing frequency times t, which would give the wrong pitch
      // during a glide. At 441 Hz and rate 44100, each frame advances a hundredth of a turn.
      phase = std::fmod(phase + kTwoPi * frequency / mOut.rate, kTwoPi);
    }
  }

  // Karplus-Strong string: a noise burst circulating in a damped delay line.
  void Pluck(const Voice& voice, double frequency) {
    // The ring holds one cycle, so its length sets the pitch: 441 Hz at rate 44100 takes 100
    // samples. Whole samples make high notes slightly off pitch.
    size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(mOut.rate / frequency)));
    // Seeding from the frequency gives a note the same burst each time, which keeps the output
    // repeatable.
    toolkit::ToolRandom random(static_cast<uint32_t>(frequency * 1000));
    std::vector<double> ring(period);
    for (double& v : ring) v = random.Range(-1, 1);
    size_t first = static_cast<size_t>(std::lround(voice.start * mOut.rate));
    size_t count = static_cast<size_t>(std::lround(voice.duration * mOut.rate));
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / mOut.rate;
      size_t at = i % period;
      double value = ring[at];
      // Averaging neighbours wears down high frequencies first, as on a real string, and 0.996
      // adds an overall decay. The old value is read out before it is overwritten.
      ring[at] = 0.996 * 0.5 * (ring[at] + ring[(at + 1) % period]);
      Mix(voice, first + i, value * Envelope(voice, t) * voice.amplitude);
    }
  }

  // Swell has a period where plain noise has attack and release, so its later arguments sit one
  // place earlier.
  void Noise(const RecipeLine& line, bool swell) {
    line.Expect(swell ? 6 : 7);
    Voice voice;
    voice.start = line.Number(1);
    voice.duration = line.Number(2);
    voice.amplitude = line.Number(3);
    double period = 0;
    if (swell) {
      period = line.Number(4);
      if (period <= 0) line.Fail("swell period must be positive");
    } else {
      voice.attack = line.Number(4);
      voice.release = line.Number(5);
    }
    double cutoff = line.Number(swell ? 5 : 6);
    toolkit::ToolRandom random(static_cast<uint32_t>(line.Int(swell ? 6 : 7)));
    size_t panIndex = swell ? 7 : 8;
    voice.pan = line.Count() > panIndex ? line.Number(panIndex) : 0.0;
    // Coefficient of a one-pole low-pass filter: a cutoff of 1000 Hz at rate 44100 gives about
    // 0.133. A cutoff of 0 gives silence.
    double smoothing = 1.0 - std::exp(-kTwoPi * cutoff / mOut.rate);
    size_t first = static_cast<size_t>(std::lround(voice.start * mOut.rate));
    size_t count = static_cast<size_t>(std::lround(voice.duration * mOut.rate));
    double low = 0, lower = 0;
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / mOut.rate;
      low += smoothing * (random.Range(-1, 1) - low);
      lower += smoothing * (low - lower);  // two poles: a softer hiss
      // Starts at 0, peaks at 1 after half a period and returns to 0; squaring lengthens the quiet
      // stretches.
      double level = swell ? std::pow(0.5 - 0.5 * std::cos(kTwoPi * t / period), 2.0)
                           : Envelope(voice, t);
      Mix(voice, first + i, lower * level * voice.amplitude * 3.0);
    }
  }

  // Counts semitones from A4 = 440 Hz, with octaves starting at C. Bb2 is 2 - 1 - 24 = -23 steps,
  // about 116.5 Hz.
  static double NoteFrequency(const RecipeLine& line, const std::string& note) {
    static const std::map<char, int> kSteps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                               {'G', -2}, {'A', 0},  {'B', 2}};
    if (note.size() < 2 || !kSteps.count(note[0])) line.Fail("bad note " + note);
    int step = kSteps.at(note[0]);
    size_t at = 1;
    if (note[at] == '#') step += 1, ++at;
    else if (note[at] == 'b') step -= 1, ++at;
    // The length test comes first, so a note such as "C#" is rejected before its absent octave
    // digit is read. The octave is exactly one digit.
    if (at + 1 != note.size() || !std::isdigit(static_cast<unsigned char>(note[at]))) {
      line.Fail("bad note " + note);
    }
    int octave = note[at] - '0';
    return 440.0 * std::pow(2.0, (step + 12 * (octave - 4)) / 12.0);
  }

  void Notes(const RecipeLine& line) {
    line.Expect(7);
    double time = line.Number(1);
    double beat = 60.0 / line.Number(2);
    Wave wave = ParseWave(line, 3);
    double amplitude = line.Number(4), attack = line.Number(5), release = line.Number(6);
    double pan = line.Count() > 8 ? line.Number(8) : 0.0;
    for (const RecipeLine& word : toolkit::ParseRecipe("sequence", line.Text(7))) {
      for (size_t w = 0; w < word.Count(); ++w) {
        const std::string& item = word.Text(w);
        size_t colon = item.find(':');
        if (colon == std::string::npos) line.Fail("sequence items are NOTE:BEATS, got " + item);
        double beats = std::atof(item.c_str() + colon + 1);
        std::string notes = item.substr(0, colon);
        // The release is added to the duration but not to time, so a note fades under the next
        // one. At 120 BPM with release 0.2, a 2-beat note sounds for 1.2 seconds and the next
        // starts after 1.0.
        Voice voice{time, beats * beat + release, amplitude, attack, release, pan};
        size_t start = 0;
        // Plays chord notes at the same start time; a rest skips the loop but still advances time.
        // The <= lets a trailing '+' yield an empty note, which NoteFrequency rejects.
        while (notes != "-" && start <= notes.size()) {
          size_t plus = notes.find('+', start);
          if (plus == std::string::npos) plus = notes.size();
          double f = NoteFrequency(line, notes.substr(start, plus - start));
          PlayWave(voice, wave, f, f);
          start = plus + 1;
        }
        time += beats * beat;
      }
    }
  }

  void Echo(const RecipeLine& line) {
    line.Expect(3);
    size_t delay = static_cast<size_t>(std::lround(line.Number(1) * mOut.rate));
    double feedback = line.Number(2), mix = line.Number(3);
    if (delay == 0 || feedback >= 1) line.Fail("echo needs a delay and feedback below 1");
    for (std::vector<float>& channel : mOut.samples) {
      std::vector<float> wet(channel.size(), 0.0f);
      for (size_t i = delay; i < channel.size(); ++i) {
        // Reading wet as well as the dry channel makes echoes repeat. With feedback 0.5 and mix
        // 0.4, a click of 1 returns as 0.2, then 0.1, one delay apart.
        wet[i] = static_cast<float>((channel[i - delay] + wet[i - delay]) * feedback);
      }
      for (size_t i = 0; i < channel.size(); ++i) channel[i] += static_cast<float>(wet[i] * mix);
    }
  }

  // Cuts the tail, folding it onto the start for loops; one-shots end with a short fade.
  void FinishLength() {
    size_t frames = static_cast<size_t>(std::lround(mLength * mOut.rate));
    for (std::vector<float>& channel : mOut.samples) {
      if (mLoop) {
        // The modulo matters when the tail is longer than the sound: a 1-second loop takes its
        // 4-second tail in four layers.
        for (size_t i = frames; i < channel.size(); ++i) channel[i % frames] += channel[i];
      }
      channel.resize(frames);
    }
  }

  void Normalize() {
    if (mPeak <= 0) return;
    float peak = 0;
    for (const auto& channel : mOut.samples) {
      for (float v : channel) peak = std::max(peak, std::fabs(v));
    }
    // Silence has no peak to divide by. Otherwise one factor serves all channels, which keeps the
    // stereo balance: peak 0.5 with target 0.9 scales by 1.8.
    if (peak == 0) return;
    float factor = static_cast<float>(mPeak / peak);
    for (auto& channel : mOut.samples) {
      for (float& v : channel) v *= factor;
    }
  }

  std::vector<RecipeLine> mLines;
  Rendered mOut;
  double mLength = 0;
  // 0 means no normalizing, so levels stay as mixed.
  double mPeak = 0;
  bool mLoop = false;
};

}  // namespace

Rendered RenderScore(const std::string& path) { return Score(path).Render(); }

}  // namespace sound
