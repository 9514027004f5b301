// A short 8-bit mono wave file of our own, a square tone, for the sound cases.
#pragma once

#include <cstdio>
#include <string>

#include "BitmapFile.h"

namespace wavetest {

inline std::string writeWave(const char* path, uint32_t samples) {
    using picturetest::put16;
    using picturetest::put32;
    picturetest::Bytes b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + samples);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);     // PCM
    put16(b, 1);     // mono
    put32(b, 8000);  // samples a second
    put32(b, 8000);  // bytes a second
    put16(b, 1);     // bytes a sample
    put16(b, 8);     // bits a sample
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, samples);
    for (uint32_t i = 0; i < samples; ++i)
        b.push_back(static_cast<uint8_t>((i / 8) % 2 ? 168 : 88));
    std::FILE* f = std::fopen(path, "wb");
    if (f != nullptr) {
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace wavetest
