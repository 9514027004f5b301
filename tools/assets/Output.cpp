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
