#include "Assets.h"
#include "Encoders.h"

namespace gen {

void Output::picture(const std::string& relative, const Picture& p) {
    // magenta is the course's see-through colour: no picture uses it
    Picture safe = p;
    avoidColours(safe, {Rgb8{255, 0, 255}});
    ok_ = writeFile(root_ + "/" + relative, encodeBmp(safe)) && ok_;
}

void Output::sound(const std::string& relative, const std::vector<int16_t>& samples, int rate) {
    ok_ = writeFile(root_ + "/" + relative, encodeWav(samples, rate, 1)) && ok_;
}

void Output::text(const std::string& relative, const std::string& text) {
    ok_ = writeText(root_ + "/" + relative, text) && ok_;
}

}  // namespace gen
