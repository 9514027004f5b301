#pragma once
// File formats written by hand: 24-bit BMP, 16-bit PCM WAV, 8-bit ICO, RGBA PNG and plain text.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace gen {

std::vector<uint8_t> encodeBmp(const Picture& p);
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate, int channels);
// A 32 x 32 icon with a palette of at most 256 colours; pixels of alpha below one half are
// transparent in the icon's mask.
std::vector<uint8_t> encodeIco8(const Canvas& icon);
// Straight RGBA, 8 bits a channel; the image data in stored (uncompressed) deflate blocks.
std::vector<uint8_t> encodePng(const Canvas& picture);

// Creates the parent folders; returns false (after a message on stderr) when writing fails.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);

}  // namespace gen
