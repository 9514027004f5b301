#include "race/RaceJournal.h"

#include "race/Ghost.h"
#include "race/Race.h"
#include "shell/Globals.h"

void applyRaceInput(Race& race, RaceInput input, uintptr_t key) {
    race.journal.note(race.frameNo, input, static_cast<uint32_t>(key));
    Flyer& local = race.localFlyer();
    switch (input) {
        case RaceInput::LiftDown:
            race.beginLift();
            race.ghost.record(MSG_LIFT, race.frameNo);
            break;
        case RaceInput::LiftUp:
            race.endLift();
            race.ghost.record(MSG_LIFT, race.frameNo);
            break;
        case RaceInput::KeyDown:
            local.keyDown(key);
            if (key == VKEY_GHOST) race.ghost.toggleShown();
            race.ghost.record(MSG_BOOST, race.frameNo);
            break;
        case RaceInput::KeyUp:
            local.keyUp(key);
            race.ghost.record(MSG_BOOST, race.frameNo);
            break;
        case RaceInput::UseItem:
            local.useItem();
            break;
        case RaceInput::Frame:
            break;
    }
}

void replayJournal(Race& race, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame) {
    const RaceJournal played = journal;  // the race journals its replay afresh
    const int32_t savedMap = menuScreen.chosenMap();
    menuScreen.setChosenMap(played.map);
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
    menuScreen.setChosenMap(savedMap);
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
