// Writers of synthesised sound: 16-bit PCM WAV and Ogg Vorbis.
#pragma once
#include <string>

#include "sound/Synthesizer.h"

namespace sound {

void WriteWav(const std::string& path, const Rendered& audio);

// VBR Vorbis at the score's quality, one logical stream with a fixed serial number.
void WriteOggVorbis(const std::string& path, const Rendered& audio);

}  // namespace sound
