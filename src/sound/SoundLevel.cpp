#include "sound/SoundLevel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Audio.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

int clampedPercent(int percent) {
    return percent < 0 ? 0 : (percent > VOLUME_FULL ? VOLUME_FULL : percent);
}

}  // namespace

void SoundLevel::load(const std::string& settingsFile) {
    file = settingsFile;
    volumePercent =
        clampedPercent(readProfileInt(SOUND_SECTION, "Volume", VOLUME_FULL, file.c_str()));
    muted = readProfileInt(SOUND_SECTION, "Muted", 0, file.c_str()) != 0;
    noticePaints = 0;
    setOutputVolume(outputVolume());
}

int SoundLevel::outputVolume() const {
    return muted ? 0 : volumePercent * OUTPUT_VOLUME_MAX / VOLUME_FULL;
}

void SoundLevel::toggleMute() {
    muted = !muted;
    changed();
}

// A change of volume also ends a mute: the player wants to hear the new level.
void SoundLevel::louder() {
    volumePercent = clampedPercent(volumePercent + VOLUME_STEP);
    muted = false;
    changed();
}

void SoundLevel::softer() {
    volumePercent = clampedPercent(volumePercent - VOLUME_STEP);
    muted = false;
    changed();
}

void SoundLevel::changed() {
    setOutputVolume(outputVolume());
    noticePaints = SOUND_NOTICE_PAINTS;
    if (!file.empty()) {
        // A settings file that cannot be written keeps the choice for this run only, and the
        // player is told so once.
        std::string notice;
        writeSettings(file, SOUND_SECTION,
                      {{"Volume", std::to_string(volumePercent)}, {"Muted", muted ? "1" : "0"}},
                      notice);
        if (!notice.empty()) {
            settingsNotice = notice;
            settingsNoticePaints = SETTINGS_NOTICE_PAINTS;
        }
    }
}

void SoundLevel::drawNotice(Surface& frame) {
    if (settingsNoticePaints > 0) {
        // Scripts wait for this line instead of catching the notice on a screenshot.
        if (settingsNoticePaints == SETTINGS_NOTICE_PAINTS) {
            std::printf("talvrin: the settings notice shows: %s\n", settingsNotice.c_str());
            std::fflush(stdout);
        }
        settingsNoticePaints -= 1;
        const std::string text = " " + settingsNotice + " ";
        // Under the volume, ending left of the title's "?" button.
        const int x = std::max(SETTINGS_NOTICE_RIGHT - textWidth(text.c_str()), 0);
        drawText(frame, x, 54, text.c_str(), rgb(255, 200, 150), true, rgb(20, 24, 40));
    }
    if (noticePaints <= 0) return;
    noticePaints -= 1;
    char text[32];
    if (muted) {
        std::snprintf(text, sizeof text, " Sound off (M) ");
    } else {
        std::snprintf(text, sizeof text, " Volume %d%% ", volumePercent);
    }
    // Left of the title's "?" button, which a notice over it would hide.
    drawText(frame, 790, 32, text, rgb(255, 255, 255), true, rgb(20, 24, 40));
}
