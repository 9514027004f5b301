#pragma once
// Flying a course the way the race does it, without drawing: which heights are safe at each
// course x, the band of heights from which the goal can still be reached without a crash, and a
// simulated player that knows the course but reacts late and presses the button imprecisely.
// The motion and the scanned box follow the flyer's and the race's own rules; PilotRun drives
// the real Race with the same player, so a test can hold the two against each other.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "flyer/Flyer.h"
#include "platform/Surface.h"
#include "race/Colours.h"
#include "race/Race.h"
#include "screens/MenuScreen.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

namespace pilot {

// The collision scan's box, relative to the flyer's sprite x and computed top.
constexpr int BOX_LEFT = 30;
constexpr int BOX_WIDTH = 30;
constexpr int BOX_TOP = 10;
constexpr int BOX_HEIGHT = 50;

// Computed tops from TOP_MIN on; the flyer never leaves a few pixels beyond the edges.
constexpr int TOP_MIN = -16;
constexpr int TOP_COUNT = 640;
using Tops = std::bitset<TOP_COUNT>;
inline int topIndex(int top) { return top - TOP_MIN; }

// The height after one frame: it falls 3, or climbs 2 with the button held; above the top
// edge the button does nothing, below the bottom limit the flyer climbs by itself.
inline int nextTop(int top, bool held) {
    if (top < 0) held = false;
    if (top > BOTTOM_LIMIT_Y) held = true;
    return top + FALL_PER_FRAME - (held ? FLYER_LIFT_STEP : 0);
}

// For every course x where the box's left edge can be, the computed tops whose box touches no
// wall or hazard pixel of the composed course.
class SafeTops {
public:
    // course: the race's courseSurface after buildBuffers; COURSE_KEY pixels show the
    // background there, as in the frame.
    explicit SafeTops(Race& race) : width(race.courseSurface.width) {
        using Rows = std::bitset<TOP_COUNT>;  // bit y: pixel row y is dangerous
        std::vector<Rows> column(static_cast<size_t>(width));
        // The course is composed piece by piece: read each piece once.
        for (int x0 = 0; x0 < width; x0 += CHUNK_WIDTH) {
            const CourseCanvas::Chunk& piece = race.courseSurface.chunkAt(x0);
            for (int x = x0; x < x0 + piece.width && x < width; ++x) {
                for (int y = 0; y < COURSE_HEIGHT; ++y) {
                    Colour c = piece.pixels[static_cast<size_t>(y) * piece.width + (x - x0)];
                    if (c == COURSE_KEY) c = race.backgroundAt(x, y);
                    if (c == race.wallColour || c == HAZARD_COLOUR) column[x].set(y);
                }
            }
        }
        // Rows dangerous anywhere in columns x .. x + 29, by doubling spans 1, 2, 4, 8, 16.
        std::vector<Rows> span = column;
        for (int s = 1; s < 16; s *= 2)
            for (int x = 0; x < width; ++x) span[x] |= x + s < width ? span[x + s] : Rows();
        safe.resize(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) {
            Rows rows = span[x] | (x + BOX_WIDTH - 16 < width ? span[x + BOX_WIDTH - 16] : Rows());
            // top t is blocked when any row in t + 10 .. t + 59 is dangerous
            Rows run = rows;
            for (int s = 1; s < 32; s *= 2) run |= run >> s;  // rows y .. y + 31
            Rows box = run | (run >> (BOX_HEIGHT - 32));      // rows y .. y + 49
            // box[y]: a danger in rows y .. y + 49; top t needs y = t + 10, index t - TOP_MIN
            Rows blocked = box << (BOX_TOP < -TOP_MIN ? -TOP_MIN - BOX_TOP : 0);
            safe[x] = ~blocked;
        }
    }

    // Outside the course the scan reads no course pixel, so nothing is dangerous there.
    bool safeAt(int x, int top) const {
        const int i = topIndex(top);
        if (i < 0 || i >= TOP_COUNT) return true;
        if (x < 0 || x >= width) return true;
        return safe[x].test(i);
    }
    const Tops& at(int x) const { return safe[std::clamp(x, 0, width - 1)]; }
    int courseWidth() const { return width; }

private:
    int width;
    std::vector<Tops> safe;
};

// The box's course x frame by frame for a flyer that never stalls, at normal speed or with the
// space bar held: it crosses the window to x 500 and the camera follows from x 480; the last
// frame is the one whose camera step passes the goal.
inline std::vector<int> boxTrack(bool boost) {
    std::vector<int> xs;
    int position = 0, camera = 0;
    const int step = boost ? BOOST_STEP : WALK_STEP;
    for (;;) {
        xs.push_back(camera + position + FLYER_DRAW_OFFSET_X + BOX_LEFT);
        if (position < LOCAL_STOP_X) position += step;
        if (position > CAMERA_START_X) camera += step;
        if (camera > GOAL_CAMERA_X) return xs;
    }
}

// The heights from which the goal can still be reached without a crash, frame by frame: every
// computed top (not only those the start leads to), so a band is measured in whole pixels.
struct Band {
    std::vector<int> xs;     // box x of each frame
    std::vector<Tops> open;  // tops with a crash-free way to the goal, at each frame
    bool finishes = false;   // the start height has one
    int reachedFrame = 0;    // the last frame a crash-free flyer from the start gets to

    // The widest run of neighbouring open tops at a frame, in pixels (last - first).
    int width(size_t frame) const { return widest(frame).second; }
    // Middle of the widest run: where a player who knows the course aims.
    int centre(size_t frame) const {
        const auto w = widest(frame);
        return w.first + w.second / 2;
    }

private:
    std::pair<int, int> widest(size_t frame) const {
        const Tops& t = open[frame];
        int best = -1, bestFirst = 0, first = -1;
        for (int i = 0; i <= TOP_COUNT; ++i) {
            if (i < TOP_COUNT && t.test(i)) {
                if (first < 0) first = i;
                continue;
            }
            if (first >= 0 && i - 1 - first > best) {
                best = i - 1 - first;
                bestFirst = first;
            }
            first = -1;
        }
        return {bestFirst + TOP_MIN, best};
    }
};

// The tops with a crash-free way to the last of the frames from .. to - 1 (box x xs[f]), where
// every safe top counts as a way on.
inline std::vector<Tops> openTops(const SafeTops& safe, const std::vector<int>& xs, size_t from,
                                  size_t to) {
    std::vector<Tops> open(to - from);
    if (open.empty()) return open;
    open.back() = safe.at(xs[to - 1]);
    // the button can only be let go down to the bottom limit and only held from the top edge on
    static const Tops canFall = [] {
        Tops t;
        for (int top = TOP_MIN; top <= BOTTOM_LIMIT_Y && topIndex(top) < TOP_COUNT; ++top)
            t.set(topIndex(top));
        return t;
    }();
    static const Tops canClimb = [] {
        Tops t;
        for (int top = 0; topIndex(top) < TOP_COUNT; ++top) t.set(topIndex(top));
        return t;
    }();
    for (size_t f = to - 1; f-- > from;) {
        const Tops& after = open[f + 1 - from];
        const Tops falls = (after >> FALL_PER_FRAME) & canFall;
        const Tops climbs = (after << (FLYER_LIFT_STEP - FALL_PER_FRAME)) & canClimb;
        open[f - from] = safe.at(xs[f]) & (falls | climbs);
    }
    return open;
}

inline Band searchBand(const SafeTops& safe, bool boost) {
    Band band;
    band.xs = boxTrack(boost);
    const size_t frames = band.xs.size();
    band.open = openTops(safe, band.xs, 0, frames);
    band.finishes = band.open[0].test(topIndex(FLYER_BASE_Y));
    // How far a crash-free flyer from the start gets, for the message when it cannot finish.
    Tops reach;
    reach.set(topIndex(FLYER_BASE_Y));
    for (size_t f = 0; f < frames; ++f) {
        reach &= safe.at(band.xs[f]);
        if (reach.none()) break;
        band.reachedFrame = static_cast<int>(f);
        Tops next;
        for (int i = 0; i < TOP_COUNT; ++i) {
            if (!reach.test(i)) continue;
            for (bool held : {false, true}) {
                const int n = topIndex(nextTop(i + TOP_MIN, held));
                if (n >= 0 && n < TOP_COUNT) next.set(n);
            }
        }
        reach = next;
    }
    return band;
}

// ------------------------------------------------------------------ the simulated player

// What the player does with the button. It aims at a line; it sees its own height REACTION
// frames late and predicts the height from there with the presses it meant to make; it knows it
// is imprecise, so it decides each press or release for TIMING_ERROR / 2 frames ahead, and the
// press or release then happens 0 to TIMING_ERROR frames after the decision: up to half that
// early or late.
struct PlayerStyle {
    int reactionFrames = 20;  // 200 ms
    int timingError = 10;     // 0 .. 100 ms
    int slack = 8;            // how far off the line it lets itself drift before acting
};

class Player {
public:
    // aim[i]: the computed top the player wants where its box is at course x xs[i] (xs grows).
    Player(std::vector<int> xs, std::vector<int> aim, uint32_t seed, PlayerStyle style = {})
        : xs(std::move(xs)), aim(std::move(aim)), style(style), random(seed) {}

    // Where along xs a box at course x is.
    size_t indexOf(int x) const {
        const auto at = std::lower_bound(xs.begin(), xs.end(), x);
        return std::min<size_t>(static_cast<size_t>(at - xs.begin()), xs.size() - 1);
    }
    // A new line from index from on (what a player sees of a course it does not know yet).
    void replan(size_t from, const std::vector<int>& line) {
        for (size_t k = 0; k < line.size() && from + k < aim.size(); ++k) aim[from + k] = line[k];
    }
    const std::vector<int>& track() const { return xs; }

    // The button for frame f, given the computed tops of the frames so far (seen[f'] for f' < f)
    // and the course x of its box now. It aims by place, so a crash's stall does not put it off
    // its line.
    bool button(int f, const std::vector<int>& seen, int boxX) {
        const int ahead = style.timingError / 2;
        // What it believes its height will be at f + ahead: the last height it saw, moved on by
        // what it meant to do since.
        const int seenFrame = std::max(0, f - style.reactionFrames);
        int believed = seenFrame < static_cast<int>(seen.size()) ? seen[seenFrame] : FLYER_BASE_Y;
        for (int k = seenFrame; k < f + ahead; ++k) believed = nextTop(believed, meantAt(k));
        const int target = aim[std::min<size_t>(indexOf(boxX) + ahead + 1, aim.size() - 1)];
        bool want = meantAt(f + ahead - 1);
        if (believed > target + style.slack) want = true;
        if (believed < target - style.slack) want = false;
        meant.push_back(want);  // the button it means to have at f + ahead
        if (want != meantAt(f + ahead - 1)) {
            // mt19937's numbers are the same everywhere; a distribution's are not
            const int late =
                static_cast<int>(random() % static_cast<uint32_t>(style.timingError + 1));
            const int at = std::max(f + late, pending.empty() ? f : pending.back().first);
            pending.push_back({at, want});
        }
        while (!pending.empty() && pending.front().first <= f) {
            pressed = pending.front().second;
            pending.pop_front();
        }
        return pressed;
    }

private:
    // meant[i] is the button meant for frame i + ahead; before any decision, released.
    bool meantAt(int frame) const {
        const int i = frame - style.timingError / 2;
        return i >= 0 && i < static_cast<int>(meant.size()) && meant[i];
    }

    std::vector<int> xs;
    std::vector<int> aim;
    PlayerStyle style;
    std::mt19937 random;
    std::vector<bool> meant;
    std::deque<std::pair<int, bool>> pending;
    bool pressed = false;
};

// A line through open tops from a start top, as far from the edges of the open runs as the
// motion allows (each frame costs more the closer it runs to an edge, and much more outside).
inline std::vector<int> lineThrough(const std::vector<Tops>& open, int startTop) {
    const size_t frames = open.size();
    std::vector<int> line(frames, startTop);
    if (frames == 0) return line;
    constexpr int64_t UNREACHED = int64_t{1} << 60;
    constexpr int64_t CLOSED = int64_t{1} << 30;
    constexpr int COMFORT = 150;  // beyond this distance from an edge nothing is gained
    std::vector<int64_t> cost(TOP_COUNT, UNREACHED), next(TOP_COUNT);
    std::vector<int16_t> from(frames * TOP_COUNT);  // the top each state came from
    std::vector<int> clear(TOP_COUNT);
    const int start = std::clamp(topIndex(startTop), 0, TOP_COUNT - 1);
    cost[start] = 0;
    // only tops the start can lead to are visited: it climbs at most 2 and falls at most 3
    int low = start, high = start;
    for (size_t f = 0; f < frames; ++f) {
        // clearance of each open top: pixels to the nearest closed one above or below, counted
        // from COMFORT beyond the visited tops (further away it changes no cost)
        const Tops& t = open[f];
        const int lo = std::max(0, low - COMFORT), hi = std::min(TOP_COUNT - 1, high + COMFORT);
        int run = 0;
        for (int i = lo; i <= hi; ++i) clear[i] = run = t[i] ? run + 1 : 0;
        run = 0;
        for (int i = hi; i >= lo; --i) {
            run = t[i] ? run + 1 : 0;
            clear[i] = std::min(clear[i], run);
        }
        for (int i = low; i <= high; ++i) {
            if (cost[i] == UNREACHED) continue;
            const int64_t near = std::max(0, COMFORT - clear[i]);
            cost[i] += clear[i] == 0 ? CLOSED : near * near;
        }
        if (f + 1 == frames) break;
        const int nextLow = std::max(0, low - FLYER_LIFT_STEP),
                  nextHigh = std::min(TOP_COUNT - 1, high + FALL_PER_FRAME);
        std::fill(next.begin() + nextLow, next.begin() + nextHigh + 1, UNREACHED);
        for (int i = low; i <= high; ++i) {
            if (cost[i] == UNREACHED) continue;
            for (bool held : {false, true}) {
                const int n = topIndex(nextTop(i + TOP_MIN, held));
                if (n < 0 || n >= TOP_COUNT || cost[i] >= next[n]) continue;
                next[n] = cost[i];
                from[(f + 1) * TOP_COUNT + n] = static_cast<int16_t>(i);
            }
        }
        cost.swap(next);
        low = nextLow;
        high = nextHigh;
    }
    int at = static_cast<int>(std::min_element(cost.begin() + low, cost.begin() + high + 1) -
                              cost.begin());
    for (size_t f = frames; f-- > 0;) {
        line[f] = at + TOP_MIN;
        if (f > 0) at = from[f * TOP_COUNT + at];
    }
    return line;
}

// A player's line on a course it knows: from the start height through the whole band.
inline std::vector<int> knownLine(const Band& band) { return lineThrough(band.open, FLYER_BASE_Y); }

// One solo race at normal speed, items never used, flown on the model of the race's frame.
struct Outcome {
    bool finished = false;
    int crashes = 0;
    int frames = 0;
    int health = 0;
    int courseX = 0;            // where the box's left edge got to
    std::vector<int> tops;      // computed top at each frame's scan
    std::vector<bool> buttons;  // the left button at each frame
    std::vector<int> crashFrames;
};

class Model {
public:
    explicit Model(const SafeTops& safe) : safe(safe) {}

    // One race frame: the scan, the flyer's frame, the camera. False once the race is over.
    bool step(bool button) {
        const int top = FLYER_BASE_Y + FALL_PER_FRAME * frame - lift;
        out.tops.push_back(top);
        out.buttons.push_back(button);
        out.courseX = boxX();
        if (!shielded && !safe.safeAt(boxX(), top)) {
            spinning = true;
            shielded = true;
            ++out.crashes;
            out.crashFrames.push_back(frame);
        }
        if (spinTicks == SPIN_FRAMES) {
            spinning = false;
            spinTicks = 0;
            stalled = false;
        }
        if (shielded && ++shieldTicks == SHIELD_FRAMES) {
            shielded = false;
            shieldTicks = 0;
        }
        bool held = button;
        if (top < 0) held = false;
        if (top > BOTTOM_LIMIT_Y) held = true;
        if (spinning) {
            ++spinTicks;
            stalled = true;
            health -= 1;
            energy = FULL_ENERGY;
        }
        if (stalled) {
            lift += STALL_LIFT;
        } else if (held) {
            lift += FLYER_LIFT_STEP;
        }
        ++frame;
        out.frames = frame;
        if (health <= 0) return finish(false);
        if (!stalled && position < LOCAL_STOP_X) position += WALK_STEP;
        if (energy == 0) {
            health -= HEALTH_PER_LIFE;
            energy = FULL_ENERGY;
        } else {
            --energy;
        }
        if (!stalled && position > CAMERA_START_X) {
            camera += WALK_STEP;
            // The goal ends the race even on the frame the energy takes the last life.
            if (camera > GOAL_CAMERA_X) return finish(true);
        }
        return true;
    }

    int boxX() const { return camera + position + FLYER_DRAW_OFFSET_X + BOX_LEFT; }

    // sight: for a player who has not flown the course, what it can see of it; every
    // REPLAN_FRAMES (200 ms) it plans a line through the part of the course the window shows.
    // The flight stops early once the box passes course x untilX.
    Outcome fly(Player& player, const SafeTops* sight = nullptr, int untilX = COURSE_LENGTH,
                int frameLimit = 20000) {
        constexpr int REPLAN_FRAMES = 20;
        do {
            if (sight && frame % REPLAN_FRAMES == 0) {
                const std::vector<int>& xs = player.track();
                const size_t from = player.indexOf(boxX());
                size_t to = from + 1;
                while (to < xs.size() && xs[to] + BOX_WIDTH <= camera + VIEW_WIDTH) ++to;
                const int now = FLYER_BASE_Y + FALL_PER_FRAME * frame - lift;
                player.replan(from, lineThrough(openTops(*sight, xs, from, to), now));
            }
        } while (out.frames < frameLimit && boxX() <= untilX &&
                 step(player.button(frame, out.tops, boxX())));
        return out;
    }

private:
    bool finish(bool reached) {
        out.finished = reached;
        out.health = health;
        return false;
    }

    const SafeTops& safe;
    Outcome out;
    int frame = 0, position = 0, camera = 0, lift = 0;
    int health = START_HEALTH, energy = FULL_ENERGY;
    int spinTicks = 0, shieldTicks = 0;
    bool spinning = false, stalled = false, shielded = false;
};

// The same player in the real race: a solo race on map through the Race's own frames, the left
// button set before each frame. Leaves the race's resources released.
inline Outcome flyRace(int map, Player& player, int frameLimit = 20000) {
    Outcome out;
    menuScreen.setChosenMap(map);
    race.setNetMode(0);
    race.rivalFlyer().setConnected(false);
    race.startRace(0);
    Surface window;
    window.create(1, 1);  // the frame is composed in the back buffer; the copy out is clipped
    race.buildBuffers(window);
    race.runFrame(window);  // the start gate
    Flyer& local = race.localFlyer();
    bool wasSpinning = false;
    for (int f = 0; f < frameLimit; ++f) {
        out.tops.push_back(local.baseY + FALL_PER_FRAME * race.frameNo - local.lift);
        out.courseX = race.cameraX + local.positionX + FLYER_DRAW_OFFSET_X + BOX_LEFT;
        const bool button = player.button(f, out.tops, out.courseX);
        out.buttons.push_back(button);
        if (button) {
            race.beginLift();
        } else {
            race.endLift();
        }
        const int frameNo = race.frameNo;
        race.runFrame(window);
        out.frames = f + 1;
        if (local.spinning && !wasSpinning) {
            ++out.crashes;
            out.crashFrames.push_back(frameNo);
        }
        wasSpinning = local.spinning;
        if (race.cameraX > GOAL_CAMERA_X) {
            out.finished = true;
            break;
        }
        out.health = local.health;
        if (race.checkEnd(window) == SCREEN_SOLO_ROOM) break;
    }
    race.endLift();
    race.releaseResources();
    return out;
}

}  // namespace pilot
