#pragma once
// A solo race against the best run of its course. While a solo race runs, the messages that the
// local flyer would send a rival are recorded; the best run's messages are fed back, frame by
// frame, into the receive path of the rival replica, which draws the ghost translucent. At the
// end the time is compared with the best and a new best is kept on disk.
#include <cstdint>
#include <map>
#include <string>

#include "platform/Surface.h"
#include "race/CourseCanvas.h"
#include "race/BestRun.h"
#include "protocol/Protocol.h"

class Race;

constexpr uint8_t GHOST_ALPHA = 120;
constexpr int32_t END_PAUSE_MS = 1500;
constexpr uintptr_t VKEY_GHOST = 'G';

// How the last solo race went, for the room.
struct SoloResult {
    bool valid = false;
    int32_t map = 0;
    bool goal = false;
    int32_t frames = 0;    // at the goal
    int32_t distance = 0;  // out of the race: the read-out's number
    bool hadBest = false;
    int32_t bestFrames = 0;  // the best before this race
    bool newBest = false;
};

// "58.31": frames are hundredths of a second.
std::string formatSeconds(int32_t frames);
// "-0.42" or "+1.05".
std::string formatDifference(int32_t frames);
// The room's lines about the last race: "LAST 58.31 s, -0.42 s, NEW BEST", "LAST OUT AT 1410 M".
std::string lastRaceLine(const SoloResult& result);
// "GOAL 58.31 s" or "OUT AT 1410 M".
std::string endLine(const SoloResult& result);

class Ghost {
public:
    // At every race start, after the flyers are prepared. A solo race records; if the race's door
    // gives it a run (the course's best run, or a replay's ghost), the rival replica flies it.
    void beginRace(Race& race, int32_t map, int32_t craft, bool solo);
    // A message the local flyer would send a rival now, in frame `frameNo`, carrying `values`.
    void record(uint32_t kind, int32_t frameNo, const SendValues& values);
    // The local flyer passed the goal in this frame; later calls are ignored.
    void reachedGoal(int32_t frameNo, const SendValues& values);
    // The rival's step of a frame of a solo race with a ghost.
    void runFrame(Race& race, Surface& paintSurface);
    // The ghost's "Best" over everything the local flyer drew: the player's own sprite and
    // gauge would hide it whenever the two fly close.
    void drawLabelOnTop(Race& race);
    // The end of a solo race: its result, and a new best written at once. Draws the end line over
    // the last frame, which the shell then holds for endPauseMs.
    void finishRace(Race& race, Surface& paintSurface);
    // The room of a solo race draws the chosen course's best, with the first picture of its
    // craft from `craftPictures` (ROOM_CRAFT_FRAMES a craft), and the last race.
    void drawRoomLines(Surface& room, int32_t map, const Surface* craftPictures);
    // Every place drawRoomLines may draw on, so that a room can restore just those.
    std::vector<PixelRect> roomLinesPlaces(const Surface* craftPictures) const;
    void toggleShown() { shown = !shown; }
    void setShown(bool value) { shown = value; }
    // The run the rival replica flies in this race.
    const BestRun& flown() const { return ghostRun; }

    bool replaying() const { return active; }
    bool recording() const { return recordingRun; }
    bool isShown() const { return shown; }
    const BestRun& recorded() const { return run; }
    const SoloResult& lastResult() const { return last; }
    // What the room of the course says about its best run on disk ("Best run not saved: ..."),
    // until the next race; empty when there is nothing to say.
    std::string roomNotice(int32_t map) const { return map == noticeMap ? notice : std::string(); }
    // The course's best run, read from its file on first use; null when there is none.
    const BestRun* bestOf(int32_t map);
    // The course's best run read from its file now (a damaged one is set aside); null for none.
    const BestRun* readBest(int32_t map);
    void forgetBests() { bests.clear(); }
    // Where the best runs are kept, and the races beside them.
    std::string runFolder() const;
    std::string replayFolder() const;
    // Where the course's best run is kept (the folder is made when writing).
    std::string bestFilePath(int32_t map, bool forWriting) const;
    // Keeps the best runs in this folder instead (tests give each test a folder of its own);
    // empty for the game's own choice.
    void useFolder(const std::string& folder) {
        folderOverride = folder;
        bests.clear();
    }

    // How long the shell holds the end line; tests shorten it.
    int32_t endPauseMs = END_PAUSE_MS;

private:
    struct Cached {
        bool present = false;
        BestRun run;
    };
    void setNotice(int32_t map, const std::string& text);
    void feed(Race& race);

    bool recordingRun = false;
    bool overflowed = false;
    bool active = false;
    bool shown = true;
    int32_t courseMap = 0;
    int32_t goalFrame = -1;
    bool lastLift = false;
    bool lastBoost = false;
    BestRun run;
    BestRun ghostRun;
    size_t nextRecord = 0;
    SoloResult last;
    std::map<int32_t, Cached> bests;
    // Where the messages a run may not act on would land.
    struct Scratch {
        int32_t craft = 0;
        int32_t number = 0;
        bool flag = false;
    } scratch;
    Surface layer;
    // Stamps and drawings that must land nowhere: empty, they clip everything away.
    CourseCanvas noCourse;
    Surface nowhere;
    std::string folderOverride;
    std::string notice;
    int32_t noticeMap = -1;
};
