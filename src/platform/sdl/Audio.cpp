#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/sdl/Backend.h"

namespace {

constexpr int OUTPUT_RATE = 44100;
constexpr int OUTPUT_CHANNELS = 2;
constexpr int OUTPUT_CHUNK_BYTES = 1024;

struct AudioState {
    bool tried = false;
    bool open = false;
    Mix_Music* music = nullptr;
    // Effect device n is chunks[n - 1] and plays on mixer channel n - 1; closed ones stay null,
    // so a device number is never handed out twice.
    std::vector<Mix_Chunk*> chunks;
    int volume = MIX_MAX_VOLUME;
};

AudioState& audio() {
    static auto* audioState = new AudioState();
    return *audioState;
}

void releaseAudio() {
    AudioState& a = audio();
    if (!a.open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (a.music != nullptr) Mix_FreeMusic(a.music);
    a.music = nullptr;
    for (Mix_Chunk*& chunk : a.chunks) {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    Mix_CloseAudio();
    a.open = false;
}

// The device opens once, on first use; without one every call is silent.
bool audioReady() {
    AudioState& a = audio();
    if (sdlbackend::shutDown()) return false;
    if (a.tried) return a.open;
    a.tried = true;
    if (!sdlbackend::startSubsystem(SDL_INIT_AUDIO)) return false;
    if (Mix_OpenAudio(OUTPUT_RATE, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, OUTPUT_CHUNK_BYTES) != 0) {
        return false;
    }
    a.open = true;
    Mix_VolumeMusic(a.volume);
    Mix_Volume(-1, a.volume);
    sdlbackend::onShutDown(releaseAudio);
    return true;
}

Mix_Chunk* chunkOf(uint32_t device) {
    AudioState& a = audio();
    if (!a.open || device == 0 || device > a.chunks.size()) return nullptr;
    return a.chunks[device - 1];
}

}  // namespace

void playMusicLoop(const char* path) {
    if (!audioReady()) return;
    AudioState& a = audio();
    Mix_HaltMusic();
    if (a.music != nullptr) {
        Mix_FreeMusic(a.music);
        a.music = nullptr;
    }
    if (path == nullptr) return;
    // The mixer streams the track from its file; the game's reader looks at it first.
    if (checkGameFile(path, MUSIC_MAX_FILE_BYTES) != FileRead::Read) return;
    a.music = Mix_LoadMUS(path);
    if (a.music != nullptr) {
        Mix_PlayMusic(a.music, -1);
    }
}

uint32_t openEffectDevice(const char* path) {
    if (path == nullptr || !audioReady()) return 0;
    std::string file;
    if (readGameFile(path, EFFECT_MAX_FILE_BYTES, file) != FileRead::Read) return 0;
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    Mix_Chunk* chunk = bytes != nullptr ? Mix_LoadWAV_RW(bytes, 1) : nullptr;
    if (chunk == nullptr) return 0;
    AudioState& a = audio();
    a.chunks.push_back(chunk);
    if (Mix_AllocateChannels(-1) < static_cast<int>(a.chunks.size())) {
        Mix_AllocateChannels(static_cast<int>(a.chunks.size()));
        Mix_Volume(-1, a.volume);  // new channels start at full volume
    }
    return static_cast<uint32_t>(a.chunks.size());
}

void playEffectFromStart(uint32_t device) {
    Mix_Chunk* chunk = chunkOf(device);
    if (chunk == nullptr) return;
    // Playing on the device's own channel cuts what it still plays there: a restart.
    Mix_PlayChannel(static_cast<int>(device - 1), chunk, 0);
}

void closeEffectDevice(uint32_t device) {
    Mix_Chunk* chunk = chunkOf(device);
    if (chunk == nullptr) return;
    Mix_HaltChannel(static_cast<int>(device - 1));
    Mix_FreeChunk(chunk);
    audio().chunks[device - 1] = nullptr;
}

void setOutputVolume(int volume) {
    AudioState& a = audio();
    a.volume = volume < 0 ? 0 : (volume > OUTPUT_VOLUME_MAX ? OUTPUT_VOLUME_MAX : volume);
    // A device not open yet takes the volume as it opens.
    if (!a.open) return;
    Mix_VolumeMusic(a.volume);
    Mix_Volume(-1, a.volume);
}
