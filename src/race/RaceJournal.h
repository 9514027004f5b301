#pragma once
// Everything a race receives from outside, in order and with its frame number: the left button,
// the keys, the right button, the timer's frames, the peer's messages and its going or coming,
// plus how the race was started (seed, course, crafts, role, the ghost it flew against). Played
// back onto a race started the same way, it gives the same race, frame for frame; the hashes of
// every tenth frame show where a playback first differs.
#include <cstdint>
#include <vector>

#include "platform/Surface.h"
#include "race/BestRun.h"

class Race;

enum class RaceInput : uint8_t {
    LiftDown,
    LiftUp,
    KeyDown,
    KeyUp,
    UseItem,
    Frame,
    Message,    // key: where its bytes start in messageBytes
    RivalGone,  // the connection ended
    RivalBack,  // a peer connected
};
constexpr uint8_t RACE_INPUT_COUNT = 9;

constexpr int32_t HASH_EVERY = 10;

// How the pictures of a race are hashed. Replays of the first format hold one FNV chain over
// every pixel; they are played with it so that their pictures are still checked.
enum class PictureHashKind : uint8_t { Serial, Lanes };
// A race that goes on for hours stops journaling instead of growing without end; it is not kept.
constexpr size_t JOURNAL_MOST_ENTRIES = 4000000;
constexpr size_t JOURNAL_MOST_MESSAGE_BYTES = 8u << 20;

struct JournalEntry {
    int32_t frame = 0;
    RaceInput input = RaceInput::Frame;
    uint32_t key = 0;
};

// The race's state and the whole picture after a frame that ran.
struct FrameHash {
    int32_t frame = 0;
    uint64_t state = 0;
    uint64_t picture = 0;
    bool operator==(const FrameHash& o) const {
        return frame == o.frame && state == o.state && picture == o.picture;
    }
};

struct RaceJournal {
    uint32_t seed = 0;
    int32_t map = 0;
    int32_t craft = 0;
    // As the race found them at its start.
    int32_t role = 0;  // ROLE_NONE, ROLE_HOST or ROLE_GUEST
    int32_t netMode = 0;
    int32_t rivalCraft = 0;
    bool rivalConnected = false;
    bool rivalLiftHeld = false;
    bool ghostShown = true;
    bool ghostFlew = false;
    BestRun ghostRun;
    std::vector<JournalEntry> entries;
    std::vector<uint8_t> messageBytes;
    std::vector<FrameHash> hashes;
    PictureHashKind pictureHashKind = PictureHashKind::Lanes;
    // Between the start of a race and its end; only then are the peer's messages noted.
    bool open = false;
    bool overflowed = false;

    void begin(uint32_t itemSeed, int32_t course, int32_t craftChoice) {
        seed = itemSeed;
        map = course;
        craft = craftChoice;
        entries.clear();
        messageBytes.clear();
        hashes.clear();
        pictureHashKind = PictureHashKind::Lanes;
        ghostFlew = false;
        ghostRun = BestRun{};
        open = true;
        overflowed = false;
    }
    void note(int32_t frame, RaceInput input, uint32_t key = 0) {
        if (entries.size() >= JOURNAL_MOST_ENTRIES) {
            overflowed = true;
            return;
        }
        entries.push_back({frame, input, key});
    }
    // One whole message as it came: header and payload.
    void noteMessage(int32_t frame, const uint8_t* message, size_t size) {
        if (!open) return;
        if (messageBytes.size() + size > JOURNAL_MOST_MESSAGE_BYTES) {
            overflowed = true;
            return;
        }
        note(frame, RaceInput::Message, static_cast<uint32_t>(messageBytes.size()));
        messageBytes.insert(messageBytes.end(), message, message + size);
    }
    void noteRival(int32_t frame, bool back) {
        if (open) note(frame, back ? RaceInput::RivalBack : RaceInput::RivalGone);
    }
    // The message an entry of kind Message points at, or 0 bytes if it points nowhere.
    size_t messageAt(const JournalEntry& entry, const uint8_t*& bytes) const;
};

// What the shell does with an input in a race, apart from telling a rival: the journal and the
// replay use the same steps.
void applyRaceInput(Race& race, RaceInput input, uintptr_t key);

// The race's part of the state hash: camera, counters, flags, both flyers' fields, the item
// draws and the composed course under the flyers. No text is in it, so every system agrees.
uint64_t raceStateHash(Race& race);

// A hash of every pixel of a picture and of its size, for comparing frames. The same on every
// system; pictures that differ in one pixel have different hashes.
uint64_t pictureHash(const Surface& picture, PictureHashKind kind = PictureHashKind::Lanes);
