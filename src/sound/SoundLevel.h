#pragma once
#include <cstdint>
#include <string>

#include "platform/Surface.h"

constexpr const char* SOUND_SECTION = "Sound";
constexpr int VOLUME_STEP = 10;  // percent per press of - or +
constexpr int VOLUME_FULL = 100;
constexpr int32_t SOUND_NOTICE_PAINTS = 150;     // how long "VOLUME 70%" stays: 1.5 s of frames
constexpr int32_t SETTINGS_NOTICE_PAINTS = 500;  // "Settings are not kept: ...": 5 s
constexpr int SETTINGS_NOTICE_RIGHT = 920;

// The player's volume and mute, kept in the [Sound] section of the user's settings file
// (Volume in percent, Muted 0 or 1) and applied to everything the program plays.
class SoundLevel {
public:
    // Reads the file's choice (full volume, not muted, when it has none) and applies it.
    void load(const std::string& settingsFile);
    void toggleMute();
    void louder();
    void softer();

    int volume() const { return volumePercent; }
    bool isMuted() const { return muted; }
    // 0..OUTPUT_VOLUME_MAX, what the platform is given.
    int outputVolume() const;
    // After a change, a line in the top right corner says the new level for a moment.
    void drawNotice(Surface& frame);
    bool noticeShowing() const { return noticePaints > 0 || settingsNoticePaints > 0; }
    // What the player was last told about the settings file, once a run.
    const std::string& lastSettingsNotice() const { return settingsNotice; }

private:
    void changed();

    std::string file;
    int volumePercent = VOLUME_FULL;
    bool muted = false;
    int32_t noticePaints = 0;
    std::string settingsNotice;
    int32_t settingsNoticePaints = 0;
};
