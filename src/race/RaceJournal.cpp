#include "race/RaceJournal.h"

#include <array>
#include <cstring>

#include "protocol/MessageKinds.h"
#include "race/Ghost.h"
#include "race/Race.h"

namespace {

constexpr uint64_t FNV_START = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;
// The course under a flyer: from a little behind it to past its sprite, every other pixel of
// every other row, which no crash mark slips between.
constexpr int32_t UNDER_BEHIND = 40;
constexpr int32_t UNDER_AHEAD = 160;
constexpr int32_t UNDER_STEP = 2;

struct Hasher {
    uint64_t hash = FNV_START;
    void mix(uint64_t value) {
        hash ^= value;
        hash *= FNV_PRIME;
    }
    void mix(int32_t value) { mix(static_cast<uint64_t>(static_cast<uint32_t>(value))); }
    void mix(bool value) { mix(static_cast<uint64_t>(value ? 1 : 0)); }
};

void mixFlyer(Hasher& h, const Flyer& f) {
    for (bool v :
         {f.connected, f.shielded, f.pickupBlocked, f.showingUsedItem, f.boosting, f.spinning,
          f.ready, f.crashSoundPending, f.outOfRace, f.stalled, f.itemPending}) {
        h.mix(v);
    }
    for (int32_t v : {f.shieldTicks, f.pickupBlockTicks, f.speedBonus, f.drawOffsetX, f.baseY,
                      f.energy, f.lift, f.itemSlots[0], f.itemSlots[1], f.animCounter, f.liftStep,
                      f.usedItemTicks, f.positionY, f.craft, f.spinTicks, f.health, f.positionX}) {
        h.mix(v);
    }
    // A start leaves these as the last race left them; they count only while they are shown.
    if (f.showingUsedItem) h.mix(f.usedItemKind);
    if (f.itemPending) h.mix(f.pendingItemKind);
}

void mixCourseUnder(Hasher& h, CourseCanvas& course, int32_t courseX) {
    if (course.empty()) return;
    // The rival's place is any number a peer sent: the window around it is reckoned wide.
    const int64_t from = int64_t{courseX} - UNDER_BEHIND;
    const int64_t to = int64_t{courseX} + UNDER_AHEAD;
    for (int64_t x = from; x < to; x += UNDER_STEP) {
        if (x < 0 || x >= course.width) continue;
        // The pixels pixelAt gives, the column's chunk looked up once instead of per pixel.
        const int32_t column = static_cast<int32_t>(x);
        const CourseCanvas::Chunk* chunk =
            column < COURSE_LENGTH ? &course.chunkAt(column) : nullptr;
        const Colour* pixels =
            chunk ? chunk->pixels + (column - chunk->index * CHUNK_WIDTH) : nullptr;
        for (int32_t y = 0; y < course.height; y += UNDER_STEP) {
            const Colour c = pixels && y < COURSE_HEIGHT
                                 ? pixels[static_cast<size_t>(y) * chunk->width]
                                 : COLOUR_INVALID;
            h.mix(static_cast<uint64_t>(c));
        }
    }
}

}  // namespace

void applyRaceInput(Race& race, RaceInput input, uintptr_t key) {
    race.journal.note(race.frameNo, input, static_cast<uint32_t>(key));
    Flyer& local = race.localFlyer();
    switch (input) {
        case RaceInput::LiftDown:
            race.beginLift();
            race.ghost.record(MSG_LIFT, race.frameNo, race.sendValues());
            break;
        case RaceInput::LiftUp:
            race.endLift();
            race.ghost.record(MSG_LIFT, race.frameNo, race.sendValues());
            break;
        case RaceInput::KeyDown:
            local.keyDown(key);
            if (key == VKEY_GHOST) race.ghost.toggleShown();
            race.ghost.record(MSG_BOOST, race.frameNo, race.sendValues());
            break;
        case RaceInput::KeyUp:
            local.keyUp(key);
            race.ghost.record(MSG_BOOST, race.frameNo, race.sendValues());
            break;
        case RaceInput::UseItem:
            // By role alone: a program with a role reports its item even with no peer there.
            if (local.useItem()) {
                race.door.send(race.door.context, MSG_ITEM);
                race.ghost.record(MSG_ITEM, race.frameNo, race.sendValues());
            }
            break;
        case RaceInput::Frame:
        case RaceInput::Message:
        case RaceInput::RivalGone:
        case RaceInput::RivalBack:
            break;
    }
}

uint64_t raceStateHash(Race& race) {
    Hasher h;
    if (race.endMarkSet) h.mix(race.endMark);
    for (int32_t v :
         {race.frameNo, race.slowTick, race.cameraX, race.explosionFrame, race.explosionX,
          race.explosionY, race.hitCooldown, race.lastColumn, static_cast<int32_t>(race.wallColour),
          static_cast<int32_t>(race.itemDraws.stateValue())}) {
        h.mix(v);
    }
    for (bool v : {race.endMarkSet, race.soundArmed, race.explosionActive, race.startPending,
                   race.waitingForPeer, race.rivalCrashed, race.hitRecently, race.liftHeld,
                   race.rivalLiftHeld, race.rivalBoosting}) {
        h.mix(v);
    }
    mixFlyer(h, race.localFlyer());
    mixFlyer(h, race.rivalFlyer());
    mixCourseUnder(h, race.courseSurface, race.localCourseX());
    if (race.rivalFlyer().isConnected() || race.ghost.replaying()) {
        mixCourseUnder(h, race.courseSurface, race.rivalFlyer().positionXValue());
    }
    return h.hash;
}

uint64_t pictureHash(const Surface& picture, PictureHashKind kind) {
    Hasher h;
    h.mix(static_cast<uint64_t>(picture.width));
    h.mix(static_cast<uint64_t>(picture.height));
    const Colour* p = picture.pixels.data();
    const size_t n = picture.pixels.size();
    if (kind == PictureHashKind::Serial) {
        for (size_t i = 0; i < n; ++i) h.mix(static_cast<uint64_t>(p[i]));
        return h.hash;
    }
    // Eight FNV chains over words of two pixels, word k on chain k % 8: their multiplies run side
    // by side where one chain waits on each. Every step is one-to-one in the word and in the
    // chain, so a pixel changed anywhere changes its chain's end, and folding the chains in
    // one after another keeps that. The chains are named one by one so that they stay in
    // registers. A word is read in one load, as pixel i | pixel i + 1 << 32 on the little-endian
    // machines both systems run on.
    const auto word = [p](size_t i) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        return w;
    };
    uint64_t c0 = FNV_START, c1 = FNV_START + 1, c2 = FNV_START + 2, c3 = FNV_START + 3,
             c4 = FNV_START + 4, c5 = FNV_START + 5, c6 = FNV_START + 6, c7 = FNV_START + 7;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        c0 = (c0 ^ word(i)) * FNV_PRIME;
        c1 = (c1 ^ word(i + 2)) * FNV_PRIME;
        c2 = (c2 ^ word(i + 4)) * FNV_PRIME;
        c3 = (c3 ^ word(i + 6)) * FNV_PRIME;
        c4 = (c4 ^ word(i + 8)) * FNV_PRIME;
        c5 = (c5 ^ word(i + 10)) * FNV_PRIME;
        c6 = (c6 ^ word(i + 12)) * FNV_PRIME;
        c7 = (c7 ^ word(i + 14)) * FNV_PRIME;
    }
    // The last words, fewer than eight, go to the first chains; an odd pixel at the end is a
    // word of its own.
    std::array<uint64_t, 8> chain = {c0, c1, c2, c3, c4, c5, c6, c7};
    for (size_t c = 0; i < n; ++c, i += 2) {
        chain[c] = (chain[c] ^ (i + 1 < n ? word(i) : p[i])) * FNV_PRIME;
    }
    for (uint64_t c : chain) h.mix(c);
    return h.hash;
}
