#include "race/Race.h"

#include <algorithm>
#include <cstdio>

#include "flyer/FlyerMath.h"
#include "protocol/MessageKinds.h"
#include "race/Colours.h"
#include "race/RaceValues.h"

namespace {

constexpr int32_t PAN_TARGET_OFFSET = 500;
constexpr int32_t SLOW_TICK_EVERY = 5;
constexpr int32_t RESULT_LOSE_X = 1000;
// Where the view runs past the course while panning; any colour the scan ignores would do.
constexpr Colour OUTSIDE_COURSE = rgb(24, 24, 40);

Surface loadNumbered(const RaceDoor& door, const char* pattern, int32_t number) {
    char path[128];
    std::snprintf(path, sizeof path, pattern, number);
    return loadRacePicture(door, path);
}

void fillColumns(Surface& dst, int x0, int x1, Colour colour) {
    if (x0 < 0) x0 = 0;
    if (x1 > dst.width) x1 = dst.width;
    for (int y = 0; y < dst.height; ++y) {
        Colour* row = dst.pixels.data() + static_cast<size_t>(y) * dst.width;
        for (int x = x0; x < x1; ++x) row[x] = colour;
    }
}

// Places that mostly overlap (the same sprite in two frames, the read-out's blends) become the
// one place around them wherever that holds no more pixels than the two apart.
void joinOverlapping(std::vector<PixelRect>& places) {
    const auto area = [](const PixelRect& r) { return int64_t{r.w} * r.h; };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < places.size(); ++i) {
            for (size_t j = i + 1; j < places.size(); ++j) {
                const PixelRect& a = places[i];
                const PixelRect& b = places[j];
                const int x0 = std::min(a.x, b.x);
                const int y0 = std::min(a.y, b.y);
                const PixelRect around{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0,
                                       std::max(a.y + a.h, b.y + b.h) - y0};
                if (area(around) > area(a) + area(b)) continue;
                places[i] = around;
                places.erase(places.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                --j;
            }
        }
    }
}

}  // namespace

Race::Race() = default;

Race::~Race() { ahead.settle(); }

void Race::startRace(int32_t craft) {
    ahead.settle();
    endMarkSet = false;
    hitRecently = false;
    rivalCrashed = false;
    rivalBoosting = false;
    liftHeld = false;
    explosionActive = false;
    startPending = true;
    soundArmed = true;
    waitingForPeer = true;
    hitCooldown = 0;
    lastColumn = 0;
    frameNo = 0;
    explosionFrame = 0;
    slowTick = 0;
    explosionX = 0;
    explosionY = 0;
    cameraX = 0;
    wallColour = WALL_COLOUR;
    peerAtGoal = false;
    ownGoal = false;
    peerGoalFirst = false;
    rivalOutNoted = false;
    rivalOutX = 0;
    ownOutX = 0;
    moveNow = MoveBasis{};
    moveBefore = MoveBasis{};
    pictureMove.known = false;

    loadCourse();

    // A start before the last race's resources went (the one made at window creation, or a
    // race started again) would otherwise keep two sets alive.
    releaseResources();
    const int32_t map = door.chosenMap(door.context);
    explosionPicture = loadRacePicture(door, "./image/폭발.bmp");
    crashPicture = loadRacePicture(door, "./image/충돌.bmp");
    tileSheet = loadNumbered(door, "./image/맵칩%d.bmp", map);
    backgroundPicture = loadNumbered(door, "./image/field%d.bmp", map);
    unitPicture = loadRacePicture(door, "./image/num2.bmp");
    digitsPicture = loadRacePicture(door, "./image/num.bmp");
    itemBoxPicture = loadRacePicture(door, "./image/item.bmp");

    localFlyer().beginRace(craft, door);
    rivalFlyer().beginRace(rivalFlyer().announcedCraft, door);

    // The one clock read of the rules: the seed of this race's item draws.
    itemDraws.seed(static_cast<uint32_t>(clockSeconds()));
    journal.begin(itemDraws.seedValue(), map, craft);
    journal.rivalCraft = rivalFlyer().announcedCraft;
    journal.rivalConnected = rivalFlyer().isConnected();
    journal.rivalLiftHeld = rivalLiftHeld;
    journal.ghostShown = ghost.isShown();
    ghost.beginRace(*this, map, craft, !rivalFlyer().isConnected());
    if (ghost.replaying()) {
        journal.ghostFlew = true;
        journal.ghostRun = ghost.flown();
    }
    localFlyer().liftStep = rules.liftStep;
    rivalFlyer().liftStep = rules.liftStep;
}

void Race::buildBuffers(Surface& paintSurface) {
    ahead.settle();
    ahead.composed = false;
    backBuffer.create(VIEW_WIDTH, VIEW_HEIGHT);
    paintBackground(paintSurface);
    paintTiles(paintSurface);
}

void Race::runFrame(Surface& paintSurface) {
    ahead.settle();
    ahead.due = false;
    journal.note(frameNo, RaceInput::Frame);
    if (passStartGate()) {
        pictureMove.known = false;
        return;
    }
    const int32_t frameRun = frameNo;
    sendPositionWhenDue();
    advanceHitCooldown();
    if (!composedAhead()) composeCourseView(cameraX);
    ahead.composed = false;
    beginPictureMove();
    drawItemBoxes(paintSurface);
    checkCollision(paintSurface);
    runRivalStep(paintSurface);
    runLocalStepOrPan(paintSurface);
    ghost.drawLabelOnTop(*this);
    drawDistance(paintSurface);
    drawExplosion();
    endPictureMove();
    showFrame(paintSurface);
    // The camera moves after the copy, so each frame shows the camera of the step before.
    advanceCamera();
    advanceCounters();
    if (frameRun % HASH_EVERY == 0 && journal.open) {
        journal.hashes.push_back(
            {frameRun, raceStateHash(*this), pictureHash(paintSurface, journal.pictureHashKind)});
    }
    ahead.due = true;
}

void Race::composeAhead(int32_t delayUs) {
    if (!ahead.due || ahead.running) return;
    ahead.due = false;
    if (backBuffer.empty()) return;
    ahead.composed = true;
    ahead.cameraX = cameraX;
    ahead.courseChanges = courseSurface.changes();
    ahead.target = backBuffer.pixels.data();
    ahead.running = true;
    ahead.worker.start(
        [](void* context) {
            Race& race = *static_cast<Race*>(context);
            race.composeCourseView(race.ahead.cameraX);
        },
        this, delayUs);
}

// The view composed ahead is the one this frame would compose: same camera, same course, and
// in the back buffer it was composed into.
bool Race::composedAhead() const {
    return ahead.composed && ahead.cameraX == cameraX &&
           ahead.courseChanges == courseSurface.changes() && !backBuffer.empty() &&
           ahead.target == backBuffer.pixels.data();
}

bool Race::passStartGate() {
    if (!waitingForPeer && !startPending) return false;
    if (rivalFlyer().isConnected() && door.playsSide(door.context)) {
        door.send(door.context, MSG_START);
        startPending = false;
        return true;
    }
    waitingForPeer = false;
    startPending = false;
    return true;
}

void Race::sendPositionWhenDue() {
    if (rivalFlyer().isConnected() && !localFlyer().outOfRace && frameNo % POSITION_EVERY == 0) {
        door.send(door.context, MSG_POSITION);
    } else if (!localFlyer().outOfRace && frameNo % POSITION_EVERY == 0) {
        ghost.record(MSG_POSITION, frameNo, sendValues());
    }
}

void Race::advanceHitCooldown() {
    if (hitCooldown == HIT_COOLDOWN_FRAMES) {
        soundArmed = true;
        hitRecently = false;
        hitCooldown = 0;
    }
    if (hitRecently) ++hitCooldown;
}

void Race::composeCourseView(int32_t camera) {
    copyCourseView(camera);
    if (camera < 0) fillColumns(backBuffer, 0, -camera, OUTSIDE_COURSE);
    if (camera > COURSE_LENGTH - VIEW_WIDTH) {
        fillColumns(backBuffer, COURSE_LENGTH - camera, VIEW_WIDTH, OUTSIDE_COURSE);
    }
}

// From here to the end of the frame's drawing, every place drawn onto the back buffer is noted.
void Race::beginPictureMove() {
    moveBefore = moveNow;
    moveNow = MoveBasis{frameNo, cameraX, courseSurface.changes(), false};
    drawnBefore.swap(drawnNow);
    drawnNow.clear();
    // The fills outside the course stay where the window is, not where the course is.
    if (cameraX < 0) drawnNow.push_back(PixelRect{0, 0, -cameraX, VIEW_HEIGHT});
    if (cameraX > COURSE_LENGTH - VIEW_WIDTH) {
        drawnNow.push_back(PixelRect{COURSE_LENGTH - cameraX, 0, VIEW_WIDTH, VIEW_HEIGHT});
    }
    backBuffer.drawn.to = &drawnNow;
}

void Race::endPictureMove() {
    backBuffer.drawn.to = nullptr;
    // A pan moves the camera during the frame; the goal's frame ends the flying.
    moveNow.plain = cameraX == moveNow.camera && !ownGoal &&
                    localFlyer().raceStatus() != SCREEN_SOLO_ROOM &&
                    backBuffer.width == VIEW_WIDTH && backBuffer.height == VIEW_HEIGHT;
    const int64_t dx = int64_t{moveNow.camera} - moveBefore.camera;
    PictureMove& move = pictureMove;
    move.places.clear();
    move.known = moveNow.plain && moveBefore.plain && moveBefore.frame == moveNow.frame - 1 &&
                 moveBefore.courseChanges == moveNow.courseChanges && dx > 0 && dx < VIEW_WIDTH;
    move.dx = move.known ? static_cast<int32_t>(dx) : 0;
    if (!move.known) return;
    const auto add = [&move](int64_t x, int64_t y, int64_t w, int64_t h) {
        const int64_t x0 = std::max<int64_t>(x, 0);
        const int64_t y0 = std::max<int64_t>(y, 0);
        const int64_t x1 = std::min<int64_t>(x + w, VIEW_WIDTH);
        const int64_t y1 = std::min<int64_t>(y + h, VIEW_HEIGHT);
        if (x0 < x1 && y0 < y1) {
            move.places.push_back(PixelRect{static_cast<int>(x0), static_cast<int>(y0),
                                            static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
        }
    };
    add(VIEW_WIDTH - dx, 0, dx, VIEW_HEIGHT);
    for (const PixelRect& r : drawnNow) add(r.x, r.y, r.w, r.h);
    // What the frame before drew over its course has moved with it.
    for (const PixelRect& r : drawnBefore) add(int64_t{r.x} - dx, r.y, r.w, r.h);
    joinOverlapping(move.places);
}

void Race::drawItemBoxes(Surface& paintSurface) {
    for (int32_t k = 0; k < ITEM_BOX_COUNT; ++k) {
        drawItemBox(paintSurface, ITEM_BOX_SPACING * k, ITEM_BOX_Y);
    }
}

// The replica flies on after the peer's flyer went out; the result wants where it went out.
void Race::noteRivalOut() {
    if (rivalOutNoted || !rivalFlyer().outOfRace) return;
    rivalOutNoted = true;
    rivalOutX = rivalFlyer().positionXValue();
}

void Race::runRivalStep(Surface& paintSurface) {
    noteRivalOut();
    Flyer& rival = rivalFlyer();
    if (!rival.isConnected()) {
        ghost.runFrame(*this, paintSurface);
        return;
    }
    // The rival's frame stamps its crash mark into the course near its own position, and its
    // crash sounds once.
    const bool crashSoundDue = rival.crashSoundPending;
    rival.runRivalFrame(paintSurface, courseSurface, backBuffer, cameraX, frameNo, rivalLiftHeld,
                        rivalBoosting, rivalCrashed);
    if (crashSoundDue && !rival.crashSoundPending) door.play(door.context, SOUND_CRASH);
}

// A local flyer out of the race is not drawn: the camera pans towards the rival instead.
void Race::runLocalStepOrPan(Surface& paintSurface) {
    Flyer& local = localFlyer();
    if (local.raceStatus() != SCREEN_SOLO_ROOM) {
        local.runLocalFrame(paintSurface, backBuffer, frameNo, liftHeld, rivalFlyer().isConnected(),
                            door);
        return;
    }
    // The rival's position is the peer's number: the pan saturates instead of overflowing.
    const int32_t target = addSaturated(rivalFlyer().positionXValue(), -PAN_TARGET_OFFSET);
    if (cameraX < target) {
        cameraX = std::min(addSaturated(cameraX, PAN_STEP), target);
    } else {
        cameraX = std::max(addSaturated(cameraX, -PAN_STEP), target);
    }
}

// The finished frame changes places with the paint surface's pixels instead of being copied:
// the back buffer is composed afresh every frame, so what it gets back is never read.
void Race::showFrame(Surface& paintSurface) {
    if (paintSurface.width == backBuffer.width && paintSurface.height == backBuffer.height &&
        paintSurface.pixels.size() == backBuffer.pixels.size()) {
        std::swap(paintSurface.pixels, backBuffer.pixels);
    } else {
        copyRect(paintSurface, 0, 0, VIEW_WIDTH, VIEW_HEIGHT, backBuffer, 0, 0);
    }
}

void Race::advanceCamera() {
    Flyer& local = localFlyer();
    if (local.isStalled() || local.positionXValue() <= CAMERA_START_X) return;
    cameraX += local.speedBonusValue() + (local.isBoosting() ? BOOST_STEP : WALK_STEP);
    if (cameraX > GOAL_CAMERA_X) reachGoal();
}

void Race::reachGoal() {
    Flyer& local = localFlyer();
    Flyer& rival = rivalFlyer();
    ghost.reachedGoal(frameNo, sendValues());
    noteRivalOut();
    ownGoal = true;
    peerGoalFirst = peerAtGoal;
    if (door.playsSide(door.context)) {
        door.send(door.context, MSG_OUT);
        door.send(door.context, MSG_HEALTH);
        door.send(door.context, MSG_YOU_OUT);
        local.outOfRace = true;
        rival.outOfRace = true;
    }
    local.health = -1;
}

void Race::advanceCounters() {
    if (frameNo % SLOW_TICK_EVERY == 0) ++slowTick;
    ++frameNo;
}

int32_t Race::checkEnd(Surface& paintSurface) {
    ahead.settle();
    const int32_t status = localFlyer().raceStatus();
    if (status != SCREEN_SOLO_ROOM) return status;
    if (!endMarkSet) {
        endMark = cameraX + CAMERA_START_X;
        endMarkSet = true;
        ownOutX = localCourseX();
    }
    if (rivalFlyer().isConnected()) {
        return rivalFlyer().raceStatus() == SCREEN_SOLO_ROOM ? SCREEN_RESULT : SCREEN_RACE;
    }
    ghost.finishRace(*this, paintSurface);
    releaseResources();
    return SCREEN_SOLO_ROOM;
}

RaceOutcome Race::decideResult(bool guestWaitOver) const {
    const bool host = guestMode != NET_MODE_GUEST;
    if (ownGoal) {
        if (peerGoalFirst) return RaceOutcome::Lose;
        // The two goals crossed on the wire: the host takes it.
        if (peerAtGoal) return host ? RaceOutcome::Win : RaceOutcome::Lose;
        if (host || guestWaitOver) return RaceOutcome::Win;
        return RaceOutcome::Pending;
    }
    if (peerAtGoal) return RaceOutcome::Lose;
    // Out by health, or the peer's flyer still flying on when this side's went out.
    // Both places as the position messages carry them; two flyers out at one place (a wall
    // both crashed into) go to the host, as two goals that crossed do.
    const int32_t rivalX = rivalOutNoted ? rivalOutX : flyers[1].positionXValue();
    if (rivalX == ownOutX) return host ? RaceOutcome::Win : RaceOutcome::Lose;
    return rivalX < ownOutX ? RaceOutcome::Win : RaceOutcome::Lose;
}

void Race::showResult(Surface& paintSurface, RaceOutcome outcome) {
    ahead.settle();
    // Only a two-player race ends here: the 4.8 MB picture is read when it is shown.
    if (resultPicture.empty()) resultPicture = loadRacePicture(door, "./image/WinLose.bmp");
    const bool win = outcome == RaceOutcome::Win;
    copyRect(paintSurface, 0, 0, VIEW_WIDTH, VIEW_HEIGHT, resultPicture, win ? 0 : RESULT_LOSE_X,
             0);
    // Scripts wait for this line instead of catching the moment on a screenshot.
    std::printf("talvrin: the result shows: %s\n", win ? "win" : "lose");
    std::fflush(stdout);
}

int32_t Race::endTwoPlayerRace() {
    releaseResources();
    door.backToRoom(door.context);
    rivalLiftHeld = false;
    rivalBoosting = false;
    rivalFlyer().setReady(false);

    if (guestMode == NET_MODE_GUEST) return SCREEN_GUEST_ROOM;
    if (hostMode == NET_MODE_HOST) return SCREEN_HOST_ROOM;
    // Only a two-player race gets here; without a mode the solo room is the safe way back.
    return SCREEN_SOLO_ROOM;
}

// Nothing of the race has begun, so nothing is sent: the connection stays as it is.
int32_t Race::leaveStartGate() {
    waitingForPeer = false;
    startPending = false;
    liftHeld = false;
    return endTwoPlayerRace();
}

void Race::releaseResources() {
    ahead.settle();
    ahead.composed = false;
    resultPicture.release();
    itemBoxPicture.release();
    backBuffer.release();
    explosionPicture.release();
    crashPicture.release();
    courseSurface.release();
    backgroundSurface.release();
    unitPicture.release();
    tileSheet.release();
    digitsPicture.release();
    backgroundPicture.release();
}

void Race::setNetMode(int32_t mode) {
    hostMode = mode;
    guestMode = mode;
}

int32_t Race::localCourseX() const { return flyers[0].positionXValue() + cameraX; }

SendValues Race::sendValues() const {
    const Flyer& local = flyers[0];
    SendValues values;
    values.liftHeld = liftHeld;
    values.boosting = local.isBoosting();
    values.crashed = hitRecently;
    values.usedItemKind = local.usedItemKindValue();
    values.courseX = localCourseX();
    values.height = local.positionYValue();
    return values;
}
