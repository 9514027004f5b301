/*
 * Plays a recorded race again on the one race object, finds the first frame that comes out
 * otherwise, and writes a race that has just ended to the replay shelf. start() saves the race's
 * door and modes, puts its own door in and starts the race from the journal. Each step() feeds
 * entries up to one frame, after which compareHashes() holds the new hashes against the kept ones.
 * finish() puts the saved state back, so it must follow a successful start().
 */
#include "shell/ReplayPlayer.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "net/NetPeer.h"
#include "race/RaceDoor.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "shell/Globals.h"
#include "shell/RaceWatch.h"
#include "shell/ScreenState.h"

namespace {

ReplayPlayer& playerOf(void* context) { return *static_cast<ReplayPlayer*>(context); }

}  // namespace

// The race behind this door is the kept one: it sends nowhere, plays the side and the course it
// was flown on, flies the ghost's run from the file, and every file it loads is held against
// the replay's.
RaceDoor ReplayPlayer::door() {
    // The callbacks capture nothing and find the player again through `context`, so the door is
    // good only while this player lives at the same address.
    RaceDoor d;
    d.context = this;
    d.send = [](void*, uint32_t) {};
    d.playsSide = [](void* c) { return playerOf(c).replay.journal.role != ROLE_NONE; };
    d.chosenMap = [](void* c) { return playerOf(c).replay.journal.map; };
    // The played race's journal comes out as the recorded one did.
    d.heard = [](void*, int32_t frame, const uint8_t* message, int32_t size) {
        race.journal.noteMessage(frame, message, static_cast<size_t>(size));
    };
    d.rivalThere = [](void*, int32_t frame, bool there) { race.journal.noteRival(frame, there); };
    d.ghostRun = [](void* c, int32_t) {
        const RaceJournal& j = playerOf(c).replay.journal;
        return j.ghostFlew ? &j.ghostRun : nullptr;
    };
    d.loaded = [](void* c, const char* path) { playerOf(c).loadedPaths.emplace_back(path); };
    d.play = [](void*, int32_t sound) { effectSound.play(sound); };
    return d;
}

bool ReplayPlayer::start(const Replay& kept, std::string& why) {
    // A race still playing is ended first; otherwise the player's own door would be saved as the
    // one to put back.
    if (active) finish();
    replay = kept;
    const RaceJournal& j = replay.journal;
    Flyer& rival = race.rivalFlyer();
    saved = {race.door,       race.hostMode,        race.guestMode,   rival.isConnected(),
             rival.isReady(), rival.announcedCraft, rival.craftKnown, race.ghost.isShown()};
    active = true;
    buffersBuilt = false;
    nextEntry = 0;
    nextHash = 0;
    differentFrame = -1;
    difference.clear();
    loadedPaths.clear();
    targets = gameReceiveTargets();
    // A course the peer names in a race is the room's business, not the played race's.
    targets.chosenMap = &scratchMap;

    // Must be in place before startRace(): the files loaded there are noted through it and checked
    // below.
    race.door = door();
    race.setNetMode(j.netMode);
    rival.setConnected(j.rivalConnected);
    rival.announcedCraft = j.rivalCraft;
    race.rivalLiftHeld = j.rivalLiftHeld;
    race.ghost.setShown(j.ghostShown);
    race.startRace(j.craft);
    race.itemDraws.seed(j.seed);
    race.journal.seed = j.seed;
    race.journal.role = j.role;
    race.journal.netMode = j.netMode;
    race.journal.pictureHashKind = j.pictureHashKind;
    // The files are known only once the race has loaded them, so a mismatch is found after the
    // start and undone by finish().
    if (!sameFilesAsLoaded(replay, loadedPaths, why)) {
        finish();
        return false;
    }
    return true;
}

void ReplayPlayer::differ(int32_t frame, const std::string& how) {
    // The first difference stands; later ones may only follow from it.
    if (differentFrame >= 0) return;
    differentFrame = frame;
    difference = how;
}

// nextHash stays between calls, so each new hash is compared once, with the kept one at the same
// index. A ninth hash against eight kept ones is a frame the race did not have. State is looked at
// before the picture, so a frame wrong in both is reported as state.
void ReplayPlayer::compareHashes() {
    const std::vector<FrameHash>& made = race.journal.hashes;
    const std::vector<FrameHash>& kept = replay.journal.hashes;
    for (; nextHash < made.size(); ++nextHash) {
        const FrameHash& now = made[nextHash];
        if (nextHash >= kept.size() || kept[nextHash].frame != now.frame) {
            differ(now.frame, "a frame the race did not have");
        } else if (kept[nextHash].state != now.state) {
            differ(now.frame, "state");
        } else if (comparePictures && kept[nextHash].picture != now.picture) {
            differ(now.frame, "picture");
        }
    }
}

// With the entries Message, Frame, Frame, the first call hears the message and runs one frame, the
// second runs the other, and the third finds nothing left and returns false.
bool ReplayPlayer::step(Surface& paintSurface) {
    if (!active) return false;
    if (!buffersBuilt) {
        race.buildBuffers(paintSurface);
        buffersBuilt = true;
    }
    const RaceJournal& j = replay.journal;
    const NetSide receiver = j.role == ROLE_GUEST ? NetSide::Guest : NetSide::Host;
    while (nextEntry < j.entries.size()) {
        const JournalEntry& entry = j.entries[nextEntry++];
        // An entry at another frame is noted as a difference but still applied; stopping there is
        // up to the caller.
        if (entry.frame != race.frameNo) {
            differ(race.frameNo, "its entries are at frame " + std::to_string(entry.frame));
        }
        switch (entry.input) {
            case RaceInput::Frame:
                race.runFrame(paintSurface);
                compareHashes();
                return true;
            case RaceInput::Message: {
                const uint8_t* bytes = nullptr;
                const size_t size = j.messageAt(entry, bytes);
                if (size == 0) break;
                hearRival(race, receiver, bytes, static_cast<int32_t>(size), targets);
                break;
            }
            case RaceInput::RivalGone:
                rivalWent(race);
                break;
            case RaceInput::RivalBack:
                rivalCame(race);
                break;
            default:
                applyRaceInput(race, entry.input, entry.key);
                break;
        }
    }
    // The entries are used up while kept hashes remain: with ten kept and eight made, nextHash is
    // 8 and the ninth kept one names the frame.
    if (nextHash < j.hashes.size()) differ(j.hashes[nextHash].frame, "the race ended before it");
    return false;
}

void ReplayPlayer::finish() {
    if (!active) return;
    active = false;
    // A closed journal makes keepRaceReplay() return at once, so a played race is not kept as a
    // new one.
    race.journal.open = false;
    race.endLift();
    race.releaseResources();
    Flyer& rival = race.rivalFlyer();
    race.door = saved.door;
    race.hostMode = saved.hostMode;
    race.guestMode = saved.guestMode;
    rival.setConnected(saved.rivalConnected);
    rival.setReady(saved.rivalReady);
    rival.announcedCraft = saved.rivalCraft;
    rival.craftKnown = saved.rivalCraftKnown;
    race.ghost.setShown(saved.ghostShown);
}

void replayJournal(Race&, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame) {
    Replay replay;
    replay.journal = journal;
    ReplayPlayer player;
    std::string why;
    if (!player.start(replay, why)) return;
    for (;;) {
        // Read before the step, so onFrame gets the number the frame had when it was run.
        const int32_t frameNo = race.frameNo;
        if (!player.step(paintSurface)) break;
        onFrame(frameNo, paintSurface);
    }
    player.finish();
}

bool replayCheckAsked(std::string& file) {
    const std::vector<std::string> arguments = commandLineArguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--check-replay") {
            file = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
            return true;
        }
    }
    return false;
}

std::string keepRaceReplay(bool finished) {
    RaceJournal& journal = race.journal;
    if (!journal.open) return {};
    journal.open = false;
    if (journal.overflowed) {
        std::fprintf(stderr, "talvrin: the race went on too long to be kept as a replay\n");
        return {};
    }
    const std::vector<uint8_t> bytes = encodeReplay(replayOfJournal(journal, systemName()));
    const ReplayShelf shelf{race.ghost.replayFolder()};
    const std::string path = shelf.keep(bytes);
    if (path.empty()) {
        std::fprintf(stderr, "talvrin: the race could not be kept in %s\n", shelf.folder.c_str());
        return {};
    }
    const SoloResult& result = race.ghost.lastResult();
    // Only a finished solo race counts as a best, and the map check rules out a result from
    // another course. A failure here still returns the path of the newest replay, which is already
    // written.
    if (finished && journal.role == ROLE_NONE && result.valid && result.newBest &&
        result.map == journal.map && !writeFileReplacing(shelf.bestPath(journal.map), bytes)) {
        std::fprintf(stderr, "talvrin: the best run's race could not be kept\n");
    }
    refreshRaceToWatch();
    return path;
}

int checkReplayMain(const std::string& file) {
    std::filesystem::path path = std::filesystem::u8path(file);
    // A relative name is taken from the folder the program was started in; messages show it as
    // typed.
    if (path.is_relative()) path = std::filesystem::u8path(startingFolder()) / path;
    const std::string shown = file;
    Replay replay;
    std::string why;
    ReplayPlayer player;
    bool usable = loadReplay(path.u8string(), replay, why);
    if (usable) {
        player.comparePictures = replay.system == systemName();
        usable = player.start(replay, why);
    }
    if (!usable) {
        std::printf("talvrin: %s: %s\n", shown.c_str(), why.c_str());
        std::fflush(stdout);
        return 2;
    }
    Surface paintSurface;
    paintSurface.create(VIEW_WIDTH, VIEW_HEIGHT);
    // The last step can return false and still set a difference, when kept hashes are left over,
    // so differentFrame is looked at again after the loop. finish() leaves it and the reason
    // readable.
    int32_t frames = 0;
    while (player.differentFrame < 0 && player.step(paintSurface)) ++frames;
    player.finish();
    if (player.differentFrame >= 0) {
        std::printf("talvrin: %s: frame %d differs (%s)\n", shown.c_str(), player.differentFrame,
                    player.difference.c_str());
        std::fflush(stdout);
        return 1;
    }
    std::printf("talvrin: %s: %d frames, %zu hashes match (%s)\n", shown.c_str(), frames,
                replay.journal.hashes.size(),
                player.comparePictures ? "state and picture"
                                       : ("state; pictures made on " + replay.system).c_str());
    std::fflush(stdout);
    return 0;
}
