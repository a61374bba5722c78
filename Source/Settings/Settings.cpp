// The game's tuning values and their reader.
#include "Settings/Settings.h"

#include "Events/ContentXml.h"
#include "tesk/_fendle/XMLElement.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/TeskCommon.h"

Settings gSettings;

namespace {

// Every value of the settings is a number or a list of numbers (ContentXmlReader::FindNumbers
// tells one that is not).

// One attribute of a "Settings" element and the floats it fills: one for a single value,
// two for a per-difficulty pair.
struct FloatKey {
    const char* name;
    float* values;
    int count;
};

void ReadFloats(const ContentXmlReader& reader, const FloatKey& key)
{
    const nstd::string* text = reader.FindNumbers(key.name);
    if (text == nullptr)
        return;
    if (key.count == 1) {
        ParseFloat(*text, key.values[0]);
        return;
    }
    // A single number sets the casual value and leaves the advanced one as it was.
    float read[kDifficultyCount];
    const int n = ParseFloatList(*text, read, kDifficultyCount);
    for (int i = 0; i < n; ++i)
        key.values[i] = read[i];
}

void ReadColor(const ContentXmlReader& reader, const char* name, Ovek::Color& color)
{
    const nstd::string* text = reader.FindNumbers(name);
    if (text == nullptr)
        return;
    int channels[4] = {color.r, color.g, color.b, color.a};
    ParseIntList(*text, channels, 4);
    color = Ovek::Color(channels[0], channels[1], channels[2], channels[3]);
}

void ReadElement(const ContentXmlReader& reader, Settings& s)
{
    // In the order the file format has always been read; the hint radius comes after the
    // hint timings.
    const FloatKey keys[] = {
        {"HintFillUpTime", s.HintFillUpTime, 2},
        {"HintTimeStep", s.HintTimeStep, 2},
        {"HintFillUpTimeISPY", s.HintFillUpTimeISPY, 2},
        {"HintTimeStepISPY", s.HintTimeStepISPY, 2},
        {"HintRadius", &s.HintRadius, 1},
        {"SkipPuzzleFillUpTime", s.SkipPuzzleFillUpTime, 2},
        {"SkipPuzzleTimeStep", s.SkipPuzzleTimeStep, 2},
        {"FirstTipTime", s.FirstTipTime, 2},
        {"TipTime", s.TipTime, 2},
        {"TipTimeStep", s.TipTimeStep, 2},
        {"CircleSpeed", &s.CircleSpeed, 1},
    };
    for (const FloatKey& key : keys)
        ReadFloats(reader, key);
    ReadColor(reader, "PuzzleFadeColor", s.PuzzleFadeColor);
    const FloatKey later[] = {
        {"PanaramaCoefficient", &s.PanaramaCoefficient, 1},
        {"AmbientTrackStartDelay", &s.AmbientTrackStartDelay, 1},
        {"AmbientTrackPause", &s.AmbientTrackPause, 1},
        {"FadeInPeriod", &s.FadeInPeriod, 1},
        {"FadeOutPeriod", &s.FadeOutPeriod, 1},
        {"TransitionLevelTime", &s.TransitionLevelTime, 1},
    };
    for (const FloatKey& key : later)
        ReadFloats(reader, key);
    // Unlike the others, this one has a fixed fallback rather than the previous value.
    const nstd::string* scale = reader.FindNumbers("TransitionScalePivate");
    if (scale == nullptr || !ParseFloat(*scale, s.TransitionScalePivate))
        s.TransitionScalePivate = 1.0f;
    ReadFloats(reader, {"VolumeAmbientPuzzle", &s.VolumeAmbientPuzzle, 1});
}

} // namespace

float Settings::ForLocation(const Pair& first, const Pair& step, int difficulty, int locationIndex)
{
    const int d = difficulty == kDifficultyAdvanced ? kDifficultyAdvanced : kDifficultyCasual;
    return first[d] + step[d] * static_cast<float>(locationIndex);
}

bool Settings::Load(const tesk::vfs::Path& file)
{
    ContentXmlReader reader;
    if (!reader.OpenTelling(file, "game's settings file"))
        return false;
    bool found = false;
    reader.Takes({{"", "Settings"}});
    while (reader.NextStartTag()) {
        const Fendle::XMLElement& element = reader.Element();
        if (element.GetSection().empty() && element.GetValue() == "Settings") {
            ReadElement(reader, *this);
            found = true;
        }
    }
    // Every value then keeps its default: the author is told why.
    if (!found)
        reader.TellLacking("game's settings file", "Settings element");
    return true;
}
