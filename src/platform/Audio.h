#pragma once
#include <cstddef>
#include <cstdint>

// The largest sound files read: a music track of some minutes, an effect of a few seconds.
constexpr size_t MUSIC_MAX_FILE_BYTES = size_t{128} << 20;
constexpr size_t EFFECT_MAX_FILE_BYTES = size_t{16} << 20;

// Starts the file looping at once, replacing whatever track plays (sndPlaySound, async, loop).
void playMusicLoop(const char* path);

// The effect device (an MCI wave-audio device): 0 when the file or the device did not open.
uint32_t openEffectDevice(const char* path);
// Rewinds to the start and plays to the end without waiting; a playing effect restarts.
void playEffectFromStart(uint32_t device);
void closeEffectDevice(uint32_t device);

// The level of everything the program plays, music and effects: 0 silent to 128 as recorded.
// Never above the recording, so a mix that has headroom keeps it.
constexpr int OUTPUT_VOLUME_MAX = 128;
void setOutputVolume(int volume);
