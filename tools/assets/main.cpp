// talvrin_assetgen <run folder> <icon path> [<icon theme folder>]: writes every picture, sound,
// course map and the settings file that the game loads, the Windows icon and the desktop's icons,
// from this program's own code alone.
#include <cstdio>

#include "Assets.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: talvrin_assetgen <run folder> <icon path> [<icon theme>]\n");
        return 2;
    }
    gen::Output out(argv[1]);
    gen::writeFlyerPictures(out);
    gen::writeScreenPictures(out);
    gen::writeRacePictures(out);
    gen::writeCourses(out);
    gen::writeSounds(out);
    out.text("Config.ini",
             "[Server]\nIP=127.0.0.1\nPort=7777\n\n"
             "; The keys that fly, by SDL's key names, more than one with commas.\n"
             "[Keys]\nClimb=Up,W\nBoost=Space\nItem=RCtrl,X\n");
    bool iconOk = gen::writeIcon(argv[2]);
    if (argc == 4) {
        iconOk = gen::writeIconTheme(argv[3]) && iconOk;
    }
    return out.ok() && iconOk ? 0 : 1;
}
