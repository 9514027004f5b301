// Picture files of any content through the real loader; a picture that loads must be whole and
// must draw like any other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/Surface.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// One file for every input, removed when the run ends.
struct PictureFile {
    PictureFile()
        : path((std::filesystem::temp_directory_path() /
                ("talvrin-picture-fuzz-" + std::to_string(std::random_device{}()) + ".bmp"))
                   .string()) {}
    ~PictureFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::string path;
};

const std::string& picturePath() {
    static PictureFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = picturePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The game's own files take the direct decoder: whatever it takes, stb_image must read the
    // same.
    Surface direct;
    if (decodeBitmapDirect(data, size, direct)) {
        Surface general;
        check(decodeBitmapGeneral(data, size, general));
        check(general.width == direct.width && general.height == direct.height);
        check(general.pixels == direct.pixels);
    }

    Surface picture = loadPicture(path.c_str());
    if (picture.empty()) {
        check(picture.pixels.empty());
        return 0;
    }
    check(picture.pixels.size() ==
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (Colour c : picture.pixels) check((c & 0xFF000000u) == 0);

    Surface target;
    target.create(64, 64);
    copyKeyed(target, -3, -3, picture.width, picture.height, picture, 0, 0, 0xFFFFFF);
    blendConstant(target, 10, 10, picture.width, picture.height, picture, 0, 0, 50);
    return 0;
}
