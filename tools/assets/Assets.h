#pragma once
// The groups of files the generator writes, each into the run folder through an Output.
#include <string>
#include <vector>

#include "Canvas.h"

namespace gen {

class Output {
public:
    explicit Output(std::string root) : root_(std::move(root)) {}
    void picture(const std::string& relative, const Picture& p);
    void sound(const std::string& relative, const std::vector<int16_t>& samples, int sampleRate);
    void text(const std::string& relative, const std::string& text);
    bool ok() const { return ok_; }

private:
    std::string root_;
    bool ok_ = true;
};

void writeFlyerPictures(Output& out);
void writeScreenPictures(Output& out);
void writeRacePictures(Output& out);
void writeCourses(Output& out);
void writeSounds(Output& out);
bool writeIcon(const std::string& path);
// The icon at each size of ICON_THEME_SIZES as <folder>/<n>x<n>/apps/talvrin.png, for the
// desktop's icon theme (hicolor).
constexpr int ICON_THEME_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
bool writeIconTheme(const std::string& themeFolder);

}  // namespace gen
