#include "race/Ghost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/PixelRows.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "protocol/Protocol.h"
#include "race/Colours.h"
#include "race/Race.h"

namespace {

constexpr const char* RUN_FOLDER_REPLAYS = "./Replay";
constexpr Colour ROOM_TEXT = rgb(255, 255, 255);
constexpr Colour ROOM_BEST_TEXT = rgb(255, 214, 90);
constexpr int32_t ROOM_TEXT_X = 130;
constexpr int32_t ROOM_TEXT_Y = 497;
constexpr int32_t ROOM_LINE = 18;
constexpr int32_t ROOM_NOTICE_X = 250;
constexpr int32_t ROOM_NOTICE_Y = 24;
constexpr int32_t ROOM_NOTICE_WIDTH = 560;
constexpr Colour ROOM_NOTICE_TEXT = rgb(255, 150, 100);
constexpr int32_t RIVAL_BAY_X = 270;
constexpr int32_t RIVAL_BAY_Y = 147;
constexpr int32_t END_SCALE = 3;
constexpr Colour END_BOX = rgb(16, 18, 30);
constexpr Colour END_GOAL_TEXT = rgb(255, 214, 90);
constexpr Colour END_OUT_TEXT = rgb(255, 110, 90);
constexpr int32_t MOST_LIVES_DRAWN = 8;

std::string fileName(int32_t map) { return "TileMap" + std::to_string(map) + ".best"; }

bool folderUsable(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(folder), error);
    return std::filesystem::is_directory(std::filesystem::u8path(folder), error);
}

// The notice in at most two lines of the room's width, cut by words; a word that fits nowhere
// is cut where it must.
std::vector<std::string> noticeLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size() && lines.size() < 2) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (line.empty() || textWidth(longer.c_str()) <= ROOM_NOTICE_WIDTH) {
            line = longer;
            at = end + 1;
        } else {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty() && lines.size() < 2) lines.push_back(line);
    return lines;
}

// Text of the platform's font made bigger by repeating pixels, for the end line.
void drawBigText(Surface& dst, int x, int y, const std::string& text, Colour colour) {
    Surface small;
    small.create(static_cast<int>(text.size()) * 10 + 8, 20, END_BOX);
    drawText(small, 2, 1, text.c_str(), colour, false, 0);
    for (int sy = 0; sy < small.height; ++sy) {
        for (int sx = 0; sx < small.width; ++sx) {
            const Colour c = small.pixels[static_cast<size_t>(sy) * small.width + sx];
            for (int dy = 0; dy < END_SCALE; ++dy) {
                for (int dx = 0; dx < END_SCALE; ++dx) {
                    const int px = x + sx * END_SCALE + dx;
                    const int py = y + sy * END_SCALE + dy;
                    if (px >= 0 && py >= 0 && px < dst.width && py < dst.height) {
                        dst.pixels[static_cast<size_t>(py) * dst.width + px] = c;
                    }
                }
            }
        }
    }
}

}  // namespace

std::string formatSeconds(int32_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", frames / 100, frames % 100);
    return text;
}

std::string formatDifference(int32_t frames) {
    const int32_t size = frames < 0 ? -frames : frames;
    return (frames < 0 ? "-" : "+") + formatSeconds(size);
}

std::string lastRaceLine(const SoloResult& result) {
    if (!result.goal) return "LAST OUT AT " + std::to_string(result.distance) + " M";
    std::string line = "LAST " + formatSeconds(result.frames) + " s";
    if (result.hadBest) line += ", " + formatDifference(result.frames - result.bestFrames) + " s";
    if (result.newBest) line += ", NEW BEST";
    return line;
}

std::string endLine(const SoloResult& result) {
    if (!result.goal) return "OUT AT " + std::to_string(result.distance) + " M";
    return "GOAL " + formatSeconds(result.frames) + " s";
}

std::string Ghost::runFolder() const {
    // A run folder keeps its runs in Replay/ beside the game; an installed game in the user's
    // data folder.
    if (!folderOverride.empty()) return folderOverride;
    const std::string& data = userDataFolder();
    return data == "." ? RUN_FOLDER_REPLAYS : data;
}

std::string Ghost::replayFolder() const {
    if (!folderOverride.empty()) return folderOverride;
    const std::string& data = userDataFolder();
    return data == "." ? RUN_FOLDER_REPLAYS : data + "/Replay";
}

std::string Ghost::bestFilePath(int32_t map, bool forWriting) const {
    const std::string folder = runFolder();
    if (forWriting) folderUsable(folder);
    return folder + "/" + fileName(map);
}

const BestRun* Ghost::readBest(int32_t map) {
    Cached& cached = bests[map];
    cached = Cached{};
    const std::string path = bestFilePath(map, false);
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, BEST_RUN_MAX_FILE_BYTES)) return nullptr;
    std::string why;
    if (!decodeBestRun(bytes.data(), bytes.size(), map, courseChecksum(map), cached.run, why)) {
        // Set aside, not deleted: the next best would replace it, and nothing is lost for good.
        std::string aside = path + ".damaged";
        std::error_code error;
        for (int n = 2; n < 100 && std::filesystem::exists(std::filesystem::u8path(aside), error);
             ++n) {
            aside = path + ".damaged-" + std::to_string(n);
        }
        std::string renameWhy;
        if (renameFile(path, aside, &renameWhy)) {
            std::fprintf(stderr, "talvrin: best run %s set aside as %s: %s\n", path.c_str(),
                         aside.c_str(), why.c_str());
            const bool otherCourse = why.rfind("flown on another", 0) == 0 ||
                                     why.rfind("made for course", 0) == 0 ||
                                     why.rfind("format version", 0) == 0;
            setNotice(map, otherCourse
                               ? "Best run of another version of this course has been set aside"
                               : "Best run of this course was damaged and has been set aside");
        } else {
            std::fprintf(stderr, "talvrin: best run %s ignored: %s (it cannot be set aside: %s)\n",
                         path.c_str(), why.c_str(), renameWhy.c_str());
            setNotice(map, "Best run of this course is damaged: " + renameWhy);
        }
        std::fflush(stderr);
        return nullptr;
    }
    cached.present = true;
    return &cached.run;
}

void Ghost::setNotice(int32_t map, const std::string& text) {
    notice = text;
    noticeMap = map;
}

const BestRun* Ghost::bestOf(int32_t map) {
    auto found = bests.find(map);
    if (found == bests.end()) return readBest(map);
    return found->second.present ? &found->second.run : nullptr;
}

void Ghost::beginRace(Race& race, int32_t map, int32_t craft, bool solo) {
    Flyer& rival = race.rivalFlyer();
    // What the room said about the last race's best run is kept until the next race.
    notice.clear();
    noticeMap = -1;
    recordingRun = solo;
    overflowed = false;
    active = false;
    courseMap = map;
    goalFrame = -1;
    lastLift = false;
    lastBoost = false;
    nextRecord = 0;
    run = BestRun{};
    run.map = map;
    run.craft = craft;
    rival.replicaLabel = "You";
    if (!solo) return;

    const BestRun* best = race.door.ghostRun(race.door.context, map);
    if (best == nullptr) return;
    ghostRun = *best;
    active = true;
    rival.beginRace(ghostRun.craft, race.door);
    rival.replicaLabel = "Best";
    race.rivalLiftHeld = false;
    race.rivalBoosting = false;
    race.rivalCrashed = false;
}

void Ghost::record(uint32_t kind, int32_t frameNo, const SendValues& values) {
    if (!recordingRun || overflowed) return;
    RunRecord record;
    record.frame = frameNo;
    const int32_t size =
        encodeMessage(record.bytes.data(), static_cast<int32_t>(record.bytes.size()), NetSide::Host,
                      kind, values);
    if (size <= 0) return;
    record.size = static_cast<uint8_t>(size);
    // A rival is told of every key event; the run keeps only the changes.
    const bool value = record.bytes[MESSAGE_HEADER_SIZE] != 0;
    if (kind == MSG_LIFT) {
        if (value == lastLift) return;
        lastLift = value;
    } else if (kind == MSG_BOOST) {
        if (value == lastBoost) return;
        lastBoost = value;
    }
    if (run.records.size() >= BEST_RUN_MAX_RECORDS) {
        overflowed = true;
        return;
    }
    run.records.push_back(record);
}

void Ghost::reachedGoal(int32_t frameNo, const SendValues& values) {
    if (!recordingRun || goalFrame >= 0) return;
    goalFrame = frameNo;
    record(MSG_OUT, frameNo, values);
}

void Ghost::feed(Race& race) {
    // The same receive path as a network rival's messages, but only the racing messages reach
    // the game: whatever a run file says, it cannot end the race, change the course or stall the
    // start. The run holds only racing messages in the first place.
    Flyer& rival = race.rivalFlyer();
    ReceiveTargets targets{};
    targets.rivalCraft = &scratch.craft;
    targets.rivalCraftKnown = &scratch.flag;
    targets.rivalReady = &scratch.flag;
    targets.rivalLiftHeld = &race.rivalLiftHeld;
    targets.rivalBoosting = &race.rivalBoosting;
    targets.rivalCrashed = &race.rivalCrashed;
    targets.waitingForPeer = &scratch.flag;
    targets.rivalItemKind = &rival.pendingItemKind;
    targets.rivalItemPending = &rival.itemPending;
    targets.rivalOut = &rival.outOfRace;
    targets.localOut = &scratch.flag;
    targets.peerAtGoal = &scratch.flag;
    targets.rivalConnected = &scratch.flag;
    targets.rivalHealth = &scratch.number;
    targets.chosenMap = &scratch.number;
    targets.rivalX = &rival.positionX;
    targets.rivalY = &rival.positionY;
    while (nextRecord < ghostRun.records.size() &&
           ghostRun.records[nextRecord].frame <= race.frameNo) {
        RunRecord& record = ghostRun.records[nextRecord++];
        if (!validRunMessage(record.bytes.data(), record.size)) continue;
        Packet packet;
        packet.begin(record.bytes.data(), record.size);
        int16_t code = 0;
        int16_t length = 0;
        packet.readHeader(code, length);
        actOnMessage(NetSide::Guest, code, packet, targets);
    }
}

void Ghost::drawLabelOnTop(Race& race) {
    Flyer& rival = race.rivalFlyer();
    if (!active || !shown || rival.outOfRace || race.backBuffer.empty()) return;
    // Where the replica was drawn this frame.
    const int64_t rx = static_cast<int64_t>(rival.drawn.x) - race.cameraX + rival.drawOffsetX;
    if (rx < -100 || rx > VIEW_WIDTH) return;
    drawText(race.backBuffer, static_cast<int>(rx) - 5, rival.positionY + 10, rival.replicaLabel,
             rgb(255, 255, 255), false, 0);
}

void Ghost::runFrame(Race& race, Surface& paintSurface) {
    if (!active) return;
    feed(race);
    Flyer& rival = race.rivalFlyer();
    // A ghost leaves no crash mark in the course (the player would hit it) and makes no sound.
    rival.crashSoundPending = false;
    if (!shown || race.backBuffer.width != VIEW_WIDTH || race.backBuffer.height != VIEW_HEIGHT) {
        rival.runRivalFrame(paintSurface, noCourse, nowhere, race.cameraX, race.frameNo,
                            race.rivalLiftHeld, race.rivalBoosting, race.rivalCrashed);
        return;
    }

    // The replica is drawn into a copy of the part of the frame it can reach, which is then
    // blended back: translucent, and only over that part.
    const int64_t rx0 = static_cast<int64_t>(rival.positionX) - race.cameraX + rival.drawOffsetX;
    int32_t y = rival.baseY + FALL_PER_FRAME * race.frameNo - rival.lift;
    y = y < 0 ? TOP_CLAMP_Y : (y > BOTTOM_LIMIT_Y ? BOTTOM_CLAMP_Y : y);
    int spriteW = 0;
    int spriteH = 0;
    for (const auto* set : {&rival.normalPictures, &rival.spinPictures}) {
        for (const Surface& picture : *set) {
            spriteW = std::max(spriteW, picture.width);
            spriteH = std::max(spriteH, picture.height);
        }
    }
    for (const Surface& picture : rival.boostPictures) {
        spriteW = std::max(spriteW, picture.width);
        spriteH = std::max(spriteH, picture.height);
    }
    int itemH = 0;
    for (const Surface& picture : rival.usedItemPictures) itemH = std::max(itemH, picture.height);
    const int lifeStep = std::max(rival.lifePicture.width - 4, 0);
    const int lives = std::clamp(rival.health / HEALTH_PER_LIFE, 1, MOST_LIVES_DRAWN);
    const int64_t left = rx0 - 5 - static_cast<int64_t>(lifeStep) * (lives - 1);
    const int64_t right = rx0 + BOOST_STEP + 4 + std::max(spriteW, 70) + 2;
    // Sprite, label, gauge and lives lie below y; a used item rises above it.
    const bool rising = rival.showingUsedItem || rival.itemPending;
    const int32_t top = rising ? y - 35 - USED_ITEM_FRAMES - itemH : y;
    const int32_t bottom = y + std::max({spriteH, 85, 70 + rival.lifePicture.height});
    const int bx = static_cast<int>(std::clamp<int64_t>(left, 0, VIEW_WIDTH));
    const int bx1 = static_cast<int>(std::clamp<int64_t>(right, 0, VIEW_WIDTH));
    const int by = std::clamp(top, 0, VIEW_HEIGHT);
    const int by1 = std::clamp(bottom, 0, VIEW_HEIGHT);

    if (layer.width != VIEW_WIDTH || layer.height != VIEW_HEIGHT) {
        layer.create(VIEW_WIDTH, VIEW_HEIGHT);
    }
    copyRect(layer, bx, by, bx1 - bx, by1 - by, race.backBuffer, bx, by);
    rival.runRivalFrame(paintSurface, noCourse, layer, race.cameraX, race.frameNo,
                        race.rivalLiftHeld, race.rivalBoosting, race.rivalCrashed);
    noteDrawn(race.backBuffer, PixelRect{bx, by, bx1 - bx, by1 - by});
    // A pixel the replica did not touch blends onto itself unchanged, so only the runs of
    // pixels it drew are blended: the same picture as one blend over the whole part.
    for (int line = by; line < by1; ++line) {
        const size_t row = static_cast<size_t>(line) * VIEW_WIDTH;
        const Colour* drawn = layer.pixels.data() + row;
        Colour* frame = race.backBuffer.pixels.data() + row;
        int x = bx;
        while (x < bx1) {
            // Most of the part is untouched: skip it eight pixels at a time.
            while (x + 8 <= bx1 && std::memcmp(drawn + x, frame + x, 8 * sizeof(Colour)) == 0) {
                x += 8;
            }
            while (x < bx1 && drawn[x] == frame[x]) ++x;
            const int start = x;
            while (x < bx1 && drawn[x] != frame[x]) ++x;
            if (x > start) blendRow(frame + start, drawn + start, x - start, GHOST_ALPHA);
        }
    }
}

void Ghost::finishRace(Race& race, Surface& paintSurface) {
    if (!recordingRun) return;
    recordingRun = false;
    last = SoloResult{};
    last.valid = true;
    last.map = courseMap;
    const BestRun* best = bestOf(courseMap);
    last.hadBest = best != nullptr;
    if (best != nullptr) last.bestFrames = best->frames;
    if (goalFrame >= 0) {
        last.goal = true;
        // Frame numbers start at 0: the goal's frame is the (goalFrame + 1)th of the race.
        last.frames = goalFrame + 1;
        last.newBest = best == nullptr || last.frames < best->frames;
    } else {
        last.distance = std::max(race.cameraX / 10, 0);
    }

    if (last.newBest && !overflowed && last.frames <= BEST_RUN_MAX_FRAMES) {
        run.frames = last.frames;
        run.courseChecksum = courseChecksum(courseMap);
        const std::string path = bestFilePath(courseMap, true);
        std::string why;
        if (!writeFileReplacing(path, encodeBestRun(run), &why)) {
            std::fprintf(stderr, "talvrin: the best run could not be written to %s: %s\n",
                         path.c_str(), why.c_str());
            std::fflush(stderr);
            // The room must not call it a new best that a restart would not know.
            last.newBest = false;
            setNotice(courseMap, "Best run not saved: " + why);
        }
        // Kept for this session even if the disk refused it.
        Cached& cached = bests[courseMap];
        cached.present = true;
        cached.run = run;
    }

    // The end line over the last frame; the shell holds the picture for a moment before the
    // room comes back.
    const std::string line = endLine(last);
    const int width = static_cast<int>(line.size()) * 10 * END_SCALE;
    const int x = (VIEW_WIDTH - width) / 2;
    // Clear of the flyer: below it when it flies in the upper half, above it otherwise.
    const int flyerMiddle = race.localFlyer().positionY + 42;
    const int y = flyerMiddle < VIEW_HEIGHT / 2 ? 420 : 100;
    drawBigText(paintSurface, x, y, line, last.goal ? END_GOAL_TEXT : END_OUT_TEXT);
    // Scripts wait for this line instead of catching the moment on a screenshot.
    std::printf("talvrin: the end line shows: %s\n", line.c_str());
    std::fflush(stdout);
}

void Ghost::drawRoomLines(Surface& room, int32_t map, const Surface* craftPictures) {
    const BestRun* best = bestOf(map);
    int32_t y = ROOM_TEXT_Y;
    if (best != nullptr) {
        const std::string line =
            "BEST " + formatSeconds(best->frames) + " s, " + craftName(best->craft);
        drawText(room, ROOM_TEXT_X, y, line.c_str(), ROOM_BEST_TEXT, false, 0);
        y += ROOM_LINE;
        // The best's craft waits in the rival's bay: that is whom the next race is against.
        const Surface& picture =
            craftPictures[static_cast<size_t>(best->craft) * ROOM_CRAFT_FRAMES];
        copyKeyed(room, RIVAL_BAY_X, RIVAL_BAY_Y, picture.width, picture.height, picture, 0, 0,
                  FLYER_KEY);
    }
    if (last.valid && last.map == map) {
        drawText(room, ROOM_TEXT_X, y, lastRaceLine(last).c_str(), ROOM_TEXT, false, 0);
    }
    // Right of the room's title, above the panels, where nothing else is written.
    y = ROOM_NOTICE_Y;
    for (const std::string& line : noticeLines(roomNotice(map))) {
        drawText(room, ROOM_NOTICE_X, y, line.c_str(), ROOM_NOTICE_TEXT, false, 0);
        y += ROOM_LINE;
    }
}

std::vector<PixelRect> Ghost::roomLinesPlaces(const Surface* craftPictures) const {
    std::vector<PixelRect> places{textPlace(ROOM_TEXT_X, ROOM_TEXT_Y, VIEW_WIDTH),
                                  textPlace(ROOM_TEXT_X, ROOM_TEXT_Y + ROOM_LINE, VIEW_WIDTH),
                                  textPlace(ROOM_NOTICE_X, ROOM_NOTICE_Y, VIEW_WIDTH),
                                  textPlace(ROOM_NOTICE_X, ROOM_NOTICE_Y + ROOM_LINE, VIEW_WIDTH)};
    for (int32_t craft = 0; craft < CRAFT_COUNT; ++craft) {
        const Surface& picture = craftPictures[static_cast<size_t>(craft) * ROOM_CRAFT_FRAMES];
        places.push_back({RIVAL_BAY_X, RIVAL_BAY_Y, picture.width, picture.height});
    }
    return places;
}
