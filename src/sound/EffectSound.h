#pragma once
#include <cstdint>

#include "race/RaceValues.h"

// The one effect sound, opened on its device when the program starts and closed at exit.
class EffectSound {
public:
    EffectSound();
    ~EffectSound();
    EffectSound(const EffectSound&) = delete;
    EffectSound& operator=(const EffectSound&) = delete;

    // Rewinds and plays SOUND_CRASH; any other identifier does nothing. Always returns 1.
    int play(int soundId);
    uint32_t device() const { return deviceId; }

private:
    uint32_t deviceId = 0;
    char elementPath[64] = {};
};
