/*
 * Turns generated pictures, sounds and course maps into plain values that tests can check. Bytes
 * read whole from disk are walked chunk by chunk into 16-bit samples, while a map's text becomes
 * rows of tile numbers. Composing a course joins both picture and map reading: cached pictures
 * supply background and tile sheet, and the rows say which tile goes where. Paths are relative, so
 * the working directory must be the run folder.
 */
#pragma once
// Reading the generated run folder back the way the game reads it: pictures through the game's
// loader, course maps as the race parses them, sounds as RIFF files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "race/Colours.h"
#include "race/CourseCanvas.h"
#include "screens/MenuScreen.h"

namespace assets {

// Map nodes never move, so a returned reference stays valid while later calls add more pictures;
// composeCourse holds two at once. Whatever the first load gives is kept for the rest of the
// process.
inline const Surface& picture(const std::string& name) {
    static std::map<std::string, Surface> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, loadPicture(("./image/" + name).c_str())).first;
    return it->second;
}

// A negative w or h means up to the right or bottom edge, measured from x0 or y0.
inline int countColour(const Surface& s, Colour c, int x0 = 0, int y0 = 0, int w = -1, int h = -1) {
    if (w < 0) w = s.width - x0;
    if (h < 0) h = s.height - y0;
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (pixelAt(s, x, y) == c) ++n;
    return n;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    // u8path: a narrow name is the system code page on Windows, and the names are UTF-8.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary | std::ios::ate);
    if (!in) return {};
    // Opening with ate puts the position at the end, so tellg gives the file size.
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

struct Wav {
    // Set only once a 16-bit PCM data chunk has been read after its format; the other fields can
    // be filled while this is still false.
    bool valid = false;
    int channels = 0, sampleRate = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
    double seconds() const {
        return channels && sampleRate ? double(samples.size()) / channels / sampleRate : 0;
    }
};

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first because shifting a value of 128 or more by 24 would overflow
    // int. The caller must make sure four bytes exist at this offset.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

inline Wav readWav(const std::string& path) {
    Wav w;
    auto b = readBytes(path);
    // The RIFF size field leaves out its own tag and itself, hence the 8 added before comparing
    // with the file length.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || le32(b, 4) + 8 != b.size())
        return w;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string tag(b.begin() + at, b.begin() + at + 4);
        uint32_t size = le32(b, at + 4);
        if (at + 8 + size > b.size()) return w;
        if (tag == "fmt " && size >= 16) {
            if (le16(b, at + 8) != 1) return w;  // PCM only
            w.channels = le16(b, at + 10);
            w.sampleRate = static_cast<int>(le32(b, at + 12));
            w.bits = le16(b, at + 22);
            // The stored byte rate must agree with the other fields: 44100 Hz, 2 channels and 16
            // bits give 176400.
            if (le32(b, at + 16) != uint32_t(w.sampleRate * w.channels * w.bits / 8)) return w;
            haveFormat = true;
        } else if (tag == "data" && haveFormat && w.bits == 16) {
            for (uint32_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<int16_t>(le16(b, at + 8 + i)));
            w.valid = true;
        }
        // Chunks start on even offsets, so a 5-byte body takes 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return w;
}

// The course map read as the race reads it: rows ended by 200; the end of the file ends the row.
struct CourseMap {
    bool readable = false;
    bool onlyNumbers = true;
    std::vector<std::vector<int>> rows;
    int lastColumn = 0;
};

inline CourseMap readCourseMap(int map) {
    CourseMap m;
    std::ifstream in("./TileMap/TileMap" + std::to_string(map) + ".txt");
    if (!in) return m;
    m.readable = true;
    std::vector<int> row;
    std::string token;
    bool open = false;
    while (in >> token) {
        char* end = nullptr;
        long v = std::strtol(token.c_str(), &end, 10);
        // A token with stray characters is only flagged; its leading number, or 0, still takes a
        // place in the row.
        if (*end != '\0') m.onlyNumbers = false;
        if (v == 200) {
            m.rows.push_back(row);
            row.clear();
            open = false;
            continue;
        }
        open = true;
        row.push_back(static_cast<int>(v));
    }
    // Without the open flag, a file ending in 200 would gain an extra empty row.
    if (open) m.rows.push_back(row);
    for (auto& r : m.rows)
        if (!r.empty()) m.lastColumn = static_cast<int>(r.size()) - 1;
    return m;
}

// Sheet rows are ten tiles wide and multiples of ten sit in the last column: 12 gives x 64, y 64,
// but 10 gives x 576, y 64. Zero would give -64, so callers skip it.
inline int tileSourceX(int v) { return v >= 10 && v % 10 == 0 ? 576 : (v % 10) * 64 - 64; }
inline int tileSourceY(int v) { return (v / 10) * 64; }

constexpr int COURSE_REPEAT = 7800;

// The course surface as the race paints it: the background forty times, then the tiles laid four
// times, 7800 pixels apart, white left out.
struct Course {
    Surface course;
};

inline Course composeCourse(int map) {
    Course c;
    const Surface& bg = picture("field" + std::to_string(map) + ".bmp");
    const Surface& sheet = picture("맵칩" + std::to_string(map) + ".bmp");
    c.course.create(COURSE_LENGTH, 600);
    for (int k = 0; k < 40 && !bg.empty(); ++k) {
        copyRect(c.course, k * bg.width, 0, bg.width, bg.height, bg, 0, 0);
    }
    CourseMap m = readCourseMap(map);
    // 7800 is not a multiple of 64, so each pass lands off the previous one's grid, and later
    // passes paint over earlier ones where they overlap.
    for (int repeat = 0; repeat < 4; ++repeat)
        for (size_t r = 0; r < m.rows.size(); ++r)
            for (int col = 0; col < m.lastColumn && col < static_cast<int>(m.rows[r].size());
                 ++col) {
                int v = m.rows[r][col];
                if (v == 0) continue;
                copyKeyed(c.course, repeat * COURSE_REPEAT + 64 * col, 64 * static_cast<int>(r), 64,
                          64, sheet, tileSourceX(v), tileSourceY(v), TILE_KEY);
            }
    return c;
}

inline bool isObstacle(Colour c) { return c == WALL_COLOUR || c == HAZARD_COLOUR; }

}  // namespace assets
