// tool_sound: synthesises a sound from a score file and writes it as WAV or Ogg Vorbis.
//
//   tool_sound <score> <out.wav|out.ogg>
#include <string>

#include "common/ToolFiles.h"
#include "sound/AudioWriter.h"
#include "sound/Synthesizer.h"

int main(int argc, char** argv) {
  toolkit::SetToolName("tool_sound");
  if (argc != 3) toolkit::Fail("usage: tool_sound <score> <out.wav|out.ogg>");
  sound::Rendered audio = sound::RenderScore(argv[1]);
  std::string extension = toolkit::ExtensionOf(argv[2]);
  if (extension == "wav") {
    sound::WriteWav(argv[2], audio);
  } else if (extension == "ogg") {
    sound::WriteOggVorbis(argv[2], audio);
  } else {
    toolkit::Fail(std::string("output must end in .wav or .ogg: ") + argv[2]);
  }
  return 0;
}
