#pragma once
#include <cstdint>

#include "race/RaceValues.h"

// The one effect sound, opened on its device and closed at exit. The program's opens after
// the window's first picture (Later, then open()): the audio device takes a while to start.
class EffectSound {
public:
    enum class Opening { Now, Later };
    explicit EffectSound(Opening opening = Opening::Now);
    ~EffectSound();
    EffectSound(const EffectSound&) = delete;
    EffectSound& operator=(const EffectSound&) = delete;

    // Rewinds and plays SOUND_CRASH; any other identifier does nothing. Always returns 1.
    int play(int soundId);
    uint32_t device() const { return deviceId; }
    // Opens the device once; nothing after the first time.
    void open();

private:
    bool opened = false;
    uint32_t deviceId = 0;
    char elementPath[64] = {};
};
