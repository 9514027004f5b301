#pragma once
// The two courses: backgrounds, tile sheets and hand-made course maps.
#include <vector>

#include "Canvas.h"

namespace gen {

constexpr int COURSE_REPEAT = 7800;  // a map row is laid this far apart along the course
constexpr int TILE = 64;
constexpr int ROW_END = 200;

const Canvas& courseBackground(int map);
// The course map's rows of tile numbers (the row ends are added when the file is written).
std::vector<std::vector<int>> courseRows(int map);
// A window of the composed course (background and tiles), course x from x0, 600 high.
Canvas courseView(int map, int x0, int width);

}  // namespace gen
