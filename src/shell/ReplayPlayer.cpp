#include "shell/ReplayPlayer.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "net/NetPeer.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "shell/Globals.h"
#include "shell/RaceWatch.h"
#include "shell/ScreenState.h"

void ReplayPlayer::start(const Replay& kept, Surface& paintSurface) {
    if (active) finish();
    replay = kept;
    const RaceJournal& j = replay.journal;
    Flyer& rival = race.rivalFlyer();
    saved = {mainWindow.netRole,     race.hostMode,       race.guestMode,
             menuScreen.chosenMap(), rival.isConnected(), rival.isReady(),
             rival.announcedCraft,   rival.craftKnown,    race.ghost.isShown()};
    active = true;
    nextEntry = 0;
    nextHash = 0;
    differentFrame = -1;
    difference.clear();
    muteSends(true);

    mainWindow.netRole = j.role;
    race.setNetMode(j.netMode);
    menuScreen.setChosenMap(j.map);
    rival.setConnected(j.rivalConnected);
    rival.announcedCraft = j.rivalCraft;
    race.rivalLiftHeld = j.rivalLiftHeld;
    race.ghost.setShown(j.ghostShown);
    race.ghost.flyNext(j.ghostFlew ? &j.ghostRun : nullptr);
    race.startRace(nullptr, j.craft);
    race.itemDraws.seed(j.seed);
    race.journal.seed = j.seed;
    race.journal.role = j.role;
    race.journal.netMode = j.netMode;
    race.buildBuffers(paintSurface);
}

void ReplayPlayer::differ(int32_t frame, const std::string& how) {
    if (differentFrame >= 0) return;
    differentFrame = frame;
    difference = how;
}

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

bool ReplayPlayer::step(Surface& paintSurface) {
    if (!active) return false;
    const RaceJournal& j = replay.journal;
    const NetSide receiver = j.role == ROLE_GUEST ? NetSide::Guest : NetSide::Host;
    while (nextEntry < j.entries.size()) {
        const JournalEntry& entry = j.entries[nextEntry++];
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
                std::vector<uint8_t> message(bytes, bytes + size);
                race.journal.noteMessage(race.frameNo, message.data(), message.size());
                Packet packet;
                packet.begin(message.data(), static_cast<int32_t>(message.size()));
                int16_t code = 0;
                int16_t length = 0;
                packet.readHeader(code, length);
                actOnMessage(receiver, code, packet, gameReceiveTargets());
                break;
            }
            case RaceInput::RivalGone:
                clearRival();
                break;
            case RaceInput::RivalBack:
                welcomeRival();
                break;
            default:
                applyRaceInput(race, entry.input, entry.key);
                break;
        }
    }
    if (nextHash < j.hashes.size()) differ(j.hashes[nextHash].frame, "the race ended before it");
    return false;
}

void ReplayPlayer::finish() {
    if (!active) return;
    active = false;
    race.journal.open = false;
    race.endLift();
    race.releaseResources();
    Flyer& rival = race.rivalFlyer();
    mainWindow.netRole = saved.netRole;
    race.hostMode = saved.hostMode;
    race.guestMode = saved.guestMode;
    menuScreen.setChosenMap(saved.map);
    rival.setConnected(saved.rivalConnected);
    rival.setReady(saved.rivalReady);
    rival.announcedCraft = saved.rivalCraft;
    rival.craftKnown = saved.rivalCraftKnown;
    race.ghost.setShown(saved.ghostShown);
    muteSends(false);
}

void replayJournal(Race&, const RaceJournal& journal, Surface& paintSurface,
                   const std::function<void(int32_t frameNo, const Surface& window)>& onFrame) {
    Replay replay;
    replay.journal = journal;
    ReplayPlayer player;
    player.start(replay, paintSurface);
    for (;;) {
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
    if (finished && journal.role == ROLE_NONE && result.valid && result.newBest &&
        result.map == journal.map && !writeFileReplacing(shelf.bestPath(journal.map), bytes)) {
        std::fprintf(stderr, "talvrin: the best run's race could not be kept\n");
    }
    refreshRaceToWatch();
    return path;
}

int checkReplayMain(const std::string& file) {
    std::filesystem::path path = std::filesystem::u8path(file);
    if (path.is_relative()) path = std::filesystem::u8path(startingFolder()) / path;
    const std::string shown = file;
    Replay replay;
    std::string why;
    if (!loadReplay(path.u8string(), replay, why) || !sameRaceFiles(replay, why)) {
        std::printf("talvrin: %s: %s\n", shown.c_str(), why.c_str());
        std::fflush(stdout);
        return 2;
    }
    Surface paintSurface;
    paintSurface.create(VIEW_WIDTH, VIEW_HEIGHT);
    ReplayPlayer player;
    player.comparePictures = replay.system == systemName();
    player.start(replay, paintSurface);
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
