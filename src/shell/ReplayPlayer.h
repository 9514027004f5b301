#pragma once
// Plays a kept race onto the one race object through the steps a race takes its inputs and
// messages by, with the program's role, the rival and the course choice as the race found
// them; finish() puts them back. Nothing goes to the peer meanwhile.
#include <cstdint>
#include <functional>
#include <string>

#include "race/Replay.h"

class ReplayPlayer {
public:
    void start(const Replay& replay, Surface& paintSurface);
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

    Replay replay;
    bool active = false;
    size_t nextEntry = 0;
    size_t nextHash = 0;
    struct Saved {
        int32_t netRole = 0;
        int32_t hostMode = 0;
        int32_t guestMode = 0;
        int32_t map = 0;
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
