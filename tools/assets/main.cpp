// talvrin_assetgen <run folder> <icon path>: writes every picture, sound, course map and the
// settings file that the game loads, from this program's own code alone.
#include <cstdio>

#include "Assets.h"
#include "Encoders.h"

namespace gen {

void Output::picture(const std::string& relative, const Picture& p) {
    ok_ = writeFile(root_ + "/" + relative, encodeBmp(p)) && ok_;
}

void Output::sound(const std::string& relative, const std::vector<int16_t>& samples, int rate) {
    ok_ = writeFile(root_ + "/" + relative, encodeWav(samples, rate, 1)) && ok_;
}

void Output::text(const std::string& relative, const std::string& text) {
    ok_ = writeText(root_ + "/" + relative, text) && ok_;
}

}  // namespace gen

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: talvrin_assetgen <run folder> <icon path>\n");
        return 2;
    }
    gen::Output out(argv[1]);
    gen::writeFlyerPictures(out);
    gen::writeScreenPictures(out);
    gen::writeRacePictures(out);
    gen::writeCourses(out);
    gen::writeSounds(out);
    out.text("Config.ini", "[Server]\nIP=127.0.0.1\nPort=7777\n");
    bool iconOk = gen::writeIcon(argv[2]);
    return out.ok() && iconOk ? 0 : 1;
}
