#include "sound/EffectSound.h"

#include <cstdio>

#include "platform/Audio.h"
#include "sound/MusicTracks.h"

EffectSound::EffectSound(Opening opening) {
    std::snprintf(elementPath, sizeof elementPath, "%s", EFFECT_CRASH_PATH);
    if (opening == Opening::Now) open();
}

void EffectSound::open() {
    if (opened) return;
    opened = true;
    deviceId = openEffectDevice(elementPath);
}

// Closed whether or not it opened; the platform ignores device 0.
EffectSound::~EffectSound() { closeEffectDevice(deviceId); }

int EffectSound::play(int soundId) {
    if (soundId != SOUND_CRASH || deviceId == 0) {
        return 1;
    }
    // A crash while the effect still plays starts it again from the beginning.
    playEffectFromStart(deviceId);
    return 1;
}
