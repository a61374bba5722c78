// The audio library the sound device binds by function name: our mixer behind a C table.
#pragma once

#include <cstdint>

namespace tesk::sound {

// Looks an exported function up by name; null when the module has no such function.
using AudioSymbolLookup = void* (*)(const char* name);

// Interface generation the built-in module reports through its version function.
constexpr uint32_t kAudioModuleVersion = 0x02040000;

// The built-in module: our mixer (AudioMixer) exported under the names the binding asks for.
void* AudioModuleSymbol(const char* name);

} // namespace tesk::sound
