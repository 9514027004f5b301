#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/LoadedLibrary.h"

namespace {

// What the backend calls of the mixer, loaded with the first sound (LoadedLibrary.h).
struct Mixer {
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&::Mix_LoadMUS) loadMusic = nullptr;
    decltype(&::Mix_FreeMusic) freeMusic = nullptr;
    decltype(&::Mix_PlayMusic) playMusic = nullptr;
    decltype(&::Mix_HaltMusic) haltMusic = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWave = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
};

// The sound files' own rate (tools/assets): mixed at twice it, every buffer of the music was
// resampled first, a fifth of an idle room's time. Buffers of 512 frames: 23 ms, as before.
constexpr int OUTPUT_RATE = 22050;
constexpr int OUTPUT_CHANNELS = 2;
constexpr int OUTPUT_CHUNK_BYTES = 512;

struct AudioState {
    std::string library = sdlbackend::MIXER_LIBRARY;
    bool tried = false;
    bool open = false;
    Mixer mix;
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
    const Mixer& mix = a.mix;
    mix.haltChannel(-1);
    mix.haltMusic();
    if (a.music != nullptr) mix.freeMusic(a.music);
    a.music = nullptr;
    for (Mix_Chunk*& chunk : a.chunks) {
        if (chunk != nullptr) mix.freeChunk(chunk);
        chunk = nullptr;
    }
    mix.closeAudio();
    a.open = false;
}

bool loadMixer(const std::string& file, Mixer& mix) {
    void* library = sdlbackend::loadLibrary(file.c_str(), "no sound");
    if (library == nullptr) return false;
    using sdlbackend::loadFunction;
    bool all = loadFunction(library, "Mix_OpenAudio", mix.openAudio) &&
               loadFunction(library, "Mix_CloseAudio", mix.closeAudio) &&
               loadFunction(library, "Mix_AllocateChannels", mix.allocateChannels) &&
               loadFunction(library, "Mix_Volume", mix.volume) &&
               loadFunction(library, "Mix_VolumeMusic", mix.volumeMusic) &&
               loadFunction(library, "Mix_LoadMUS", mix.loadMusic) &&
               loadFunction(library, "Mix_FreeMusic", mix.freeMusic) &&
               loadFunction(library, "Mix_PlayMusic", mix.playMusic) &&
               loadFunction(library, "Mix_HaltMusic", mix.haltMusic) &&
               loadFunction(library, "Mix_LoadWAV_RW", mix.loadWave) &&
               loadFunction(library, "Mix_FreeChunk", mix.freeChunk) &&
               loadFunction(library, "Mix_PlayChannelTimed", mix.playChannelTimed) &&
               loadFunction(library, "Mix_HaltChannel", mix.haltChannel);
    if (!all) std::fprintf(stderr, "Talvrin: no sound: %s: %s\n", file.c_str(), SDL_GetError());
    return all;
}

// The device opens once, on first use; without one every call is silent.
bool audioReady() {
    AudioState& a = audio();
    if (sdlbackend::shutDown()) return false;
    if (a.tried) return a.open;
    a.tried = true;
    if (!loadMixer(a.library, a.mix)) return false;
    if (!sdlbackend::startSubsystem(SDL_INIT_AUDIO)) return false;
    if (a.mix.openAudio(OUTPUT_RATE, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, OUTPUT_CHUNK_BYTES) !=
        0) {
        return false;
    }
    a.open = true;
    a.mix.volumeMusic(a.volume);
    a.mix.volume(-1, a.volume);
    sdlbackend::onShutDown(releaseAudio);
    return true;
}

Mix_Chunk* chunkOf(uint32_t device) {
    AudioState& a = audio();
    if (!a.open || device == 0 || device > a.chunks.size()) return nullptr;
    return a.chunks[device - 1];
}

}  // namespace

namespace sdlbackend {

void loadSoundFrom(const char* library) {
    releaseAudio();
    AudioState& a = audio();
    a.library = library != nullptr ? library : MIXER_LIBRARY;
    a.mix = Mixer{};
    a.tried = false;
}

}  // namespace sdlbackend

void playMusicLoop(const char* path) {
    if (!audioReady()) return;
    AudioState& a = audio();
    a.mix.haltMusic();
    if (a.music != nullptr) {
        a.mix.freeMusic(a.music);
        a.music = nullptr;
    }
    if (path == nullptr) return;
    // The mixer streams the track from its file; the game's reader looks at it first.
    if (checkGameFile(path, MUSIC_MAX_FILE_BYTES) != FileRead::Read) return;
    a.music = a.mix.loadMusic(path);
    if (a.music != nullptr) {
        a.mix.playMusic(a.music, -1);
    }
}

uint32_t openEffectDevice(const char* path) {
    if (path == nullptr || !audioReady()) return 0;
    std::string file;
    if (readGameFile(path, EFFECT_MAX_FILE_BYTES, file) != FileRead::Read) return 0;
    AudioState& a = audio();
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    Mix_Chunk* chunk = bytes != nullptr ? a.mix.loadWave(bytes, 1) : nullptr;
    if (chunk == nullptr) return 0;
    a.chunks.push_back(chunk);
    if (a.mix.allocateChannels(-1) < static_cast<int>(a.chunks.size())) {
        a.mix.allocateChannels(static_cast<int>(a.chunks.size()));
        a.mix.volume(-1, a.volume);  // new channels start at full volume
    }
    return static_cast<uint32_t>(a.chunks.size());
}

void playEffectFromStart(uint32_t device) {
    Mix_Chunk* chunk = chunkOf(device);
    if (chunk == nullptr) return;
    // Playing on the device's own channel cuts what it still plays there: a restart.
    audio().mix.playChannelTimed(static_cast<int>(device - 1), chunk, 0, -1);
}

void closeEffectDevice(uint32_t device) {
    Mix_Chunk* chunk = chunkOf(device);
    if (chunk == nullptr) return;
    AudioState& a = audio();
    a.mix.haltChannel(static_cast<int>(device - 1));
    a.mix.freeChunk(chunk);
    a.chunks[device - 1] = nullptr;
}

void setOutputVolume(int volume) {
    AudioState& a = audio();
    a.volume = volume < 0 ? 0 : (volume > OUTPUT_VOLUME_MAX ? OUTPUT_VOLUME_MAX : volume);
    // A device not open yet takes the volume as it opens.
    if (!a.open) return;
    a.mix.volumeMusic(a.volume);
    a.mix.volume(-1, a.volume);
}
