#include "race/RaceJournal.h"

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
        for (int32_t y = 0; y < course.height; y += UNDER_STEP) {
            h.mix(static_cast<uint64_t>(pixelAt(course, static_cast<int32_t>(x), y)));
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

uint64_t pictureHash(const Surface& picture) {
    Hasher h;
    h.mix(static_cast<uint64_t>(picture.width));
    h.mix(static_cast<uint64_t>(picture.height));
    for (Colour c : picture.pixels) h.mix(static_cast<uint64_t>(c));
    return h.hash;
}
