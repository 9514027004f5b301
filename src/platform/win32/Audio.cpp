#include "platform/Audio.h"

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "platform/win32/WideText.h"

void playMusicLoop(const char* path) {
    std::wstring file = widen(path);
    if (file.empty()) {
        return;
    }
    // Without SND_NODEFAULT a missing track would loop the system's default sound instead.
    sndPlaySoundW(file.c_str(), SND_ASYNC | SND_LOOP | SND_NODEFAULT);
}

uint32_t openEffectDevice(const char* path) {
    std::wstring element = widen(path);
    if (element.empty()) {
        return 0;
    }
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = L"waveaudio";
    open.lpstrElementName = element.c_str();
    if (mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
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

void closeEffectDevice(uint32_t device) {
    mciSendCommandW(device, MCI_CLOSE, 0, 0);
}
