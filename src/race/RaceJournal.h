#pragma once
// Everything a race receives from outside, in order and with its frame number: the left button,
// the keys, the right button and the timer's frames, plus the seed of the item draws. Played
// back onto a race started the same way, it gives the same race, frame for frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Surface.h"

class Race;

enum class RaceInput : uint8_t { LiftDown, LiftUp, KeyDown, KeyUp, UseItem, Frame };

struct JournalEntry {
    int32_t frame = 0;
    RaceInput input = RaceInput::Frame;
    uint32_t key = 0;
};

struct RaceJournal {
    uint32_t seed = 0;
    int32_t map = 0;
    int32_t craft = 0;
    std::vector<JournalEntry> entries;

    void begin(uint32_t itemSeed, int32_t course, int32_t craftChoice) {
        seed = itemSeed;
        map = course;
        craft = craftChoice;
        entries.clear();
    }
    void note(int32_t frame, RaceInput input, uint32_t key = 0) {
        entries.push_back({frame, input, key});
    }
};

// What the shell does with an input in a race, apart from telling a rival: the journal and the
// replay use the same steps.
void applyRaceInput(Race& race, RaceInput input, uintptr_t key);

// Starts the race again as the journal's was started (course, craft, seed) and feeds it the
// journal's inputs; `onFrame` sees the window after every frame. Meanwhile the race's door is
// one that sends, plays and shows nothing and gives the journal's course; the race's own door
// is put back afterwards.
void replayJournal(Race& race, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame);

// A hash of every pixel of a picture, for comparing frames.
uint64_t pictureHash(const Surface& picture);
