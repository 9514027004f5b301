#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "flyer/Flyer.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/Worker.h"
#include "race/CourseCanvas.h"
#include "race/Ghost.h"
#include "race/ItemDraws.h"
#include "race/RaceDoor.h"
#include "race/RaceJournal.h"

constexpr int32_t VIEW_WIDTH = 1000;
constexpr int32_t VIEW_HEIGHT = 600;
constexpr int32_t ROW_END = 200;
constexpr int32_t CAMERA_START_X = 480;
constexpr int32_t GOAL_CAMERA_X = 29000;
constexpr int32_t ITEM_BOX_COUNT = 20;
constexpr int32_t ITEM_BOX_SPACING = 1500;
constexpr int32_t ITEM_BOX_Y = 200;
constexpr int32_t ITEM_BOX_SIZE = 50;
constexpr int32_t EXPLOSION_CELL = 96;
constexpr int32_t EXPLOSION_FRAMES = 9;
constexpr int32_t HIT_COOLDOWN_FRAMES = 50;
constexpr int32_t POSITION_EVERY = 10;
constexpr int32_t PAN_STEP = 40;
constexpr int32_t RESULT_PAUSE_MS = 3000;
// How long a guest at the goal waits for the host's goal message before it takes the win.
constexpr int32_t GUEST_GOAL_WAIT_MS = 500;

enum class RaceOutcome : uint8_t { Pending, Win, Lose };
constexpr uint8_t DISTANCE_ALPHA = 50;

// How a frame's picture came from the picture of the frame before it: that picture moved left by
// dx pixels, except inside the places, which hold the new columns at the right and wherever
// anything was drawn over the course in either frame. Not known (the whole picture changed, as
// far as anyone may rely on) for the first frame, a camera that did not step on or stepped by
// the whole view, a pan, a crash mark stamped into the course and the goal.
struct PictureMove {
    bool known = false;
    int32_t dx = 0;
    std::vector<PixelRect> places;
};

// Rule numbers that a test may change to watch a replay drift from its journal; the game keeps
// the defaults.
struct RaceRules {
    int32_t liftStep = FLYER_LIFT_STEP;
};

// The one race: course, camera, surfaces, the two flyers and the flags that keep two programs
// of a two-player race in step.
class Race {
    // The next frame's course view, composed on a worker between frames (composeAhead), and
    // what it was composed for. Declared first: a copy or an assignment of a race waits for the
    // job before any other member is read, and a copy has nothing composed ahead.
    struct AheadView {
        AheadView() = default;
        AheadView(const AheadView& other) { other.settle(); }
        AheadView& operator=(const AheadView& other) {
            settle();
            other.settle();
            due = composed = false;
            return *this;
        }
        ~AheadView() = default;
        void settle() const {
            if (running) worker.wait();
            running = false;
        }

        mutable Worker worker;
        mutable bool running = false;
        // A frame ran since the last view composed ahead.
        bool due = false;
        bool composed = false;
        int32_t cameraX = 0;
        uint64_t courseChanges = 0;
        const Colour* target = nullptr;
    };
    AheadView ahead;

public:
    Race();
    ~Race();
    Race(const Race&) = default;
    Race& operator=(const Race&) = default;
    Race(Race&&) = default;
    Race& operator=(Race&&) = default;

    void startRace(int32_t craft);
    void buildBuffers(Surface& paintSurface);
    void runFrame(Surface& paintSurface);
    // Between frames: the next frame's course view (the course under the camera as it is now)
    // is composed into the back buffer on a worker, delayUs from now, while the caller waits for
    // its tick; the frame composes it itself where the worker has not begun by then. The frame
    // starts from it unless the camera or the course changed meanwhile. Only the race's own
    // calls may touch the back buffer, the course or the camera meanwhile; anything else calls
    // settleAhead first.
    void composeAhead(int32_t delayUs);
    void settleAhead() { ahead.settle(); }
    int32_t checkEnd(Surface& paintSurface);
    // Both sides of a two-player race come to the same result wherever the messages allow:
    // a goal reached after the peer's goal message came loses, two goals that crossed each
    // other on the wire go to the host, and a flyer out by health is compared where it went
    // out (one place: the host's). Pending while a guest at the goal may still hear of the
    // host's goal.
    RaceOutcome decideResult(bool guestWaitOver) const;
    // The win or the lose picture on the window; the shell holds it there for its pause.
    void showResult(Surface& paintSurface, RaceOutcome outcome);
    // After the pause, and when a race is given up at its start gate: the race lets its
    // resources go, the ready marks are cleared, and the answer is this side's room.
    int32_t endTwoPlayerRace();
    // The peer's start has not come yet: the race has not begun.
    bool atStartGate() const { return waitingForPeer || startPending; }
    int32_t leaveStartGate();
    void releaseResources();
    void setNetMode(int32_t mode);
    void beginLift() { liftHeld = true; }
    void endLift() { liftHeld = false; }
    int32_t localCourseX() const;
    // What the race's own messages carry now; the room's fields (craft, ready, map) stay 0.
    SendValues sendValues() const;
    // How the last frame run moved the picture of the one before.
    const PictureMove& lastPictureMove() const { return pictureMove; }

    void loadCourse();
    void paintBackground(Surface& paintSurface);
    void paintTiles(Surface& paintSurface);
    void drawItemBox(Surface& paintSurface, int32_t x, int32_t y);
    void checkCollision(Surface& paintSurface);
    void drawDistance(Surface& paintSurface);
    void drawExplosion();
    // The pixel of the background along the course: the 40 copies of backgroundPicture from
    // x 0, black where they do not reach, COLOUR_INVALID outside the course.
    Colour backgroundAt(int32_t x, int32_t y) const;

    Flyer& localFlyer() { return flyers[0]; }
    Flyer& rivalFlyer() { return flyers[1]; }

    // The race's state. Tests and the network code read and set these fields directly.
    int32_t frameNo = 0;
    int32_t slowTick = 0;
    int32_t probeLift = 0;
    int32_t probeX = 0;
    int32_t probeBaseY = 0;
    int32_t cameraX = 0;
    int32_t endMark = 0;
    bool endMarkSet = false;
    std::array<int32_t, 4> distanceDigits{};
    int32_t explosionFrame = 0;
    int32_t explosionX = 0;
    int32_t explosionY = 0;
    bool soundArmed = false;
    int32_t hitCooldown = 0;
    bool explosionActive = false;
    bool startPending = false;
    TileGrid grid{};
    int32_t lastColumn = 0;
    int32_t hostMode = 0;
    int32_t guestMode = 0;
    Surface backgroundPicture;
    Surface itemBoxPicture;
    Surface digitsPicture;
    Surface unitPicture;
    Surface tileSheet;
    Surface crashPicture;
    Surface explosionPicture;
    Surface resultPicture;
    // Not filled: it would hold nothing but the 40 copies of backgroundPicture, and its 72 MB
    // would take a race past its memory budget; the frame draws the copies from the picture.
    Surface backgroundSurface;
    Surface backBuffer;
    // Background, tiles and crash marks, composed around the camera instead of held whole.
    CourseCanvas courseSurface;
    Colour wallColour = 0;
    int32_t rowCount = 0;
    int32_t columnCursor = 0;
    bool waitingForPeer = false;
    bool rivalCrashed = false;
    bool hitRecently = false;
    bool liftHeld = false;
    bool rivalLiftHeld = false;
    bool rivalBoosting = false;
    // The local flyer and the rival's replica.
    std::array<Flyer, 2> flyers{};
    // What the result is decided on: the peer's goal message (set by the receive code), this
    // side's own goal and whether the peer's came first, and where the rival's replica was
    // when the peer's out message came, before it flew on.
    bool peerAtGoal = false;
    bool ownGoal = false;
    bool peerGoalFirst = false;
    bool rivalOutNoted = false;
    int32_t rivalOutX = 0;
    // This side's course x when its flyer went out (endMark is the camera's, 20 px behind).
    int32_t ownOutX = 0;

    // The read-out's strip is kept for the whole run instead of being made and deleted every
    // frame.
    Surface distanceStrip;
    // How long the shell holds the result on screen; tests shorten it, the game never changes it.
    int32_t resultPauseMs = RESULT_PAUSE_MS;
    // Not part of the record: the item draws, the journal of the inputs and the solo race's
    // best run and ghost.
    ItemDraws itemDraws;
    RaceJournal journal;
    Ghost ghost;
    RaceRules rules;
    // How the race reaches the outside (RaceDoor.h); bound by the shell.
    RaceDoor door;

private:
    // The steps of runFrame, in their order. The start gate answers true when it took the frame.
    bool passStartGate();
    void sendPositionWhenDue();
    void advanceHitCooldown();
    void composeCourseView(int32_t camera);
    bool composedAhead() const;
    void drawItemBoxes(Surface& paintSurface);
    void noteRivalOut();
    void runRivalStep(Surface& paintSurface);
    void runLocalStepOrPan(Surface& paintSurface);
    void showFrame(Surface& paintSurface);
    void advanceCamera();
    void reachGoal();
    void advanceCounters();

    void copyCourseView(int32_t camera);
    void copyBackgroundView(int32_t x0, int32_t x1, int32_t y, int32_t h, int32_t camera);
    void beginPictureMove();
    void endPictureMove();

    // What the picture move is worked out from: each frame's camera and course changes when its
    // course view was composed, and the places drawn over the view in it and in the frame
    // before.
    struct MoveBasis {
        int32_t frame = -2;
        int32_t camera = 0;
        uint64_t courseChanges = 0;
        bool plain = false;
    };
    MoveBasis moveNow;
    MoveBasis moveBefore;
    std::vector<PixelRect> drawnNow;
    std::vector<PixelRect> drawnBefore;
    PictureMove pictureMove;
};
