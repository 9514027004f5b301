#include "race/RaceJournal.h"

#include "protocol/MessageKinds.h"
#include "race/Ghost.h"
#include "race/Race.h"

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
            break;
    }
}

void replayJournal(Race& race, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame) {
    RaceJournal played = journal;  // the race journals its replay afresh
    // A replay is heard by no one: it sends nothing, plays nothing and shows only through
    // onFrame; its course is the journal's.
    const RaceDoor outside = race.door;
    race.door = RaceDoor{};
    race.door.context = &played;
    race.door.chosenMap = [](void* context) { return static_cast<RaceJournal*>(context)->map; };
    race.startRace(nullptr, played.craft);
    race.itemDraws.seed(played.seed);
    race.journal.seed = played.seed;
    race.buildBuffers(paintSurface);
    for (const JournalEntry& entry : played.entries) {
        if (entry.input == RaceInput::Frame) {
            const int32_t frameNo = race.frameNo;
            race.runFrame(paintSurface);
            onFrame(frameNo, paintSurface);
        } else {
            applyRaceInput(race, entry.input, entry.key);
        }
    }
    race.door = outside;
}

uint64_t pictureHash(const Surface& picture) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(static_cast<uint64_t>(picture.width));
    mix(static_cast<uint64_t>(picture.height));
    for (Colour c : picture.pixels) mix(c);
    return hash;
}
