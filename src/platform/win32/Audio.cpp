#include "platform/Audio.h"

#include <windows.h>
// after windows.h
#include <mmsystem.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"

namespace {

// winmm opens sound files through the ANSI code page (Wine's mmio does, and so may Windows),
// so a Hangul name would not be found on a system of another language. The music is read with
// the wide file calls and played from memory; the effect device gets the file's short name.
struct MusicState {
    std::vector<char> playing;  // the track's bytes, alive while it plays
};

// Never destroyed: the track may still play while the globals are destroyed at exit.
MusicState& music() {
    static auto* state = new MusicState();
    return *state;
}

bool isAscii(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c > 0x7F) {
            return false;
        }
    }
    return true;
}

std::wstring openableName(const std::wstring& path) {
    if (isAscii(path)) {
        return path;
    }
    DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) {
        return path;
    }
    std::wstring shortName(needed, L'\0');
    DWORD written = GetShortPathNameW(path.c_str(), shortName.data(), needed);
    if (written == 0 || written >= needed) {
        return path;
    }
    shortName.resize(written);
    return shortName;
}

}  // namespace

void playMusicLoop(const char* path) {
    MusicState& state = music();
    // Stops the track that plays, so its bytes can go.
    sndPlaySoundW(nullptr, 0);
    state.playing.clear();
    std::string bytes;
    if (path == nullptr || readGameFile(path, MUSIC_MAX_FILE_BYTES, bytes) != FileRead::Read ||
        bytes.empty()) {
        return;
    }
    state.playing.assign(bytes.begin(), bytes.end());
    // Without SND_NODEFAULT a track that cannot play would loop the system's default sound.
    sndPlaySoundW(reinterpret_cast<LPCWSTR>(state.playing.data()),
                  SND_ASYNC | SND_LOOP | SND_MEMORY | SND_NODEFAULT);
}

uint32_t openEffectDevice(const char* path) {
    // MCI reads the file itself; the game's reader looks at it first, so that a folder, a huge
    // file or one that cannot be read is refused with its line as everywhere else.
    if (path == nullptr || checkGameFile(path, EFFECT_MAX_FILE_BYTES) != FileRead::Read) {
        return 0;
    }
    std::wstring element = widen(path);
    if (element.empty()) {
        return 0;
    }
    element = openableName(element);
    // MCI names a device after its file unless told otherwise, and refuses a second device of
    // the same name: each open gets an alias of its own.
    static unsigned opened = 0;
    std::wstring alias = L"talvrin_effect_" + std::to_wstring(++opened);
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = L"waveaudio";
    open.lpstrElementName = element.c_str();
    open.lpstrAlias = alias.c_str();
    if (mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS,
                        reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        return 0;
    }
    return open.wDeviceID;
}

void playEffectFromStart(uint32_t device) {
    if (device == 0) {
        return;
    }
    // One record serves the seek and the play; no callback window, so the notice goes nowhere.
    MCI_PLAY_PARMS play{};
    mciSendCommandW(device, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&play));
    mciSendCommandW(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
}

void closeEffectDevice(uint32_t device) { mciSendCommandW(device, MCI_CLOSE, 0, 0); }

// The wave-out volume of the program's own audio session: the music and the MCI effect both
// play through it.
void setOutputVolume(int volume) {
    const int level = volume < 0 ? 0 : (volume > OUTPUT_VOLUME_MAX ? OUTPUT_VOLUME_MAX : volume);
    const DWORD channel = static_cast<DWORD>(level * 0xFFFF / OUTPUT_VOLUME_MAX);
    waveOutSetVolume(nullptr, channel | channel << 16);
}
