#pragma once
// Plays a kept race onto the one race object through the steps a race takes its inputs and
// messages by. The race's door is the player's meanwhile: it sends nowhere, plays the side and
// the course the race was flown on, and holds the files the race loads against the replay's.
// The rival and the race's mode are set as the race found them; finish() puts them back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "race/RaceDoor.h"
#include "race/Replay.h"

class ReplayPlayer {
public:
    ReplayPlayer() = default;
    // The race's door points at the player while it plays.
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // False, with the reason, when the files here are not the ones the race was flown with;
    // nothing is left changed then.
    bool start(const Replay& replay, std::string& why);
    // Feeds the entries up to and including the next frame; false when no frame is left.
    bool step(Surface& paintSurface);
    void finish();
    bool playing() const { return active; }
    const Replay& played() const { return replay; }

    // Whether the picture hashes are compared as well: only on the system that made them.
    bool comparePictures = false;
    // The first frame that came out otherwise than recorded, -1 while none has; and how.
    int32_t differentFrame = -1;
    std::string difference;

private:
    void compareHashes();
    void differ(int32_t frame, const std::string& how);
    RaceDoor door();

    Replay replay;
    bool active = false;
    bool buffersBuilt = false;
    std::vector<std::string> loadedPaths;
    ReceiveTargets targets{};
    int32_t scratchMap = 0;
    size_t nextEntry = 0;
    size_t nextHash = 0;
    struct Saved {
        RaceDoor door;
        int32_t hostMode = 0;
        int32_t guestMode = 0;
        bool rivalConnected = false;
        bool rivalReady = false;
        int32_t rivalCraft = 0;
        bool rivalCraftKnown = false;
        bool ghostShown = true;
    } saved;
};

// Starts the race again as the journal's was started and feeds it the journal's inputs;
// `onFrame` sees the window after every frame.
void replayJournal(Race& race, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame);

// Whether the program was started as `talvrin --check-replay FILE`; `file` is empty when the
// file was left out.
bool replayCheckAsked(std::string& file);

// Keeps the race that just ended as the newest replay (and, when `finished` and it set a new
// best, as its course's best race); the path written, empty if none.
std::string keepRaceReplay(bool finished);

// `talvrin --check-replay FILE`: 0 when every recorded hash matches, 1 at the first frame that
// differs, 2 for a file that is damaged, foreign or flown with other files.
int checkReplayMain(const std::string& file);
