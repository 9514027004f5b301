// A solo race flown by keys alone, through the window procedure: Enter on the title's Solo and
// on the room's Start, then the easy course to the goal with the Up key held and let go by a
// player that knows the course (CoursePilot), the space bar held for the boost, auto-repeats
// and all.
#include "CoursePilot.h"
#include "ShellFixture.h"
#include "shell/PlayerInput.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace keysracecases {

constexpr intptr_t PRESS = 1;
constexpr intptr_t REPEAT = 1 | 0x40000000;
constexpr intptr_t RELEASE = static_cast<intptr_t>(1u | 0xC0000000u);
constexpr uintptr_t UP = 38;
constexpr int EASY_MAP = 2;
constexpr int REPEAT_EVERY = 3;  // frames between auto-repeats of a held key

pilot::SafeTops easyCourse() {
    menuScreen.setChosenMap(EASY_MAP);
    race.setNetMode(0);
    race.startRace(0);
    Surface window;
    window.create(1, 1);
    race.buildBuffers(window);
    pilot::SafeTops safe(race);
    race.releaseResources();
    return safe;
}

class KeysRace : public ShellTest {};

TEST_F(KeysRace, TheEasyCourseToTheGoalByKeysAlone) {
    const pilot::SafeTops safe = easyCourse();
    // With the boost held all the way: half the frames of a race.
    const pilot::Band band = pilot::searchBand(safe, true);
    ASSERT_TRUE(band.finishes);
    pilot::Player player(band.xs, pilot::knownLine(band), 20261219);
    mainWindow.soloRace = false;
    forgetHeldInputs();

    send(WMSG_KEYDOWN, VKEY_RETURN, PRESS);  // Solo, where the title's keys start
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    paint();
    send(WMSG_KEYDOWN, VKEY_RETURN, PRESS);  // Start, where the room's keys start
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_RACE);
    ASSERT_EQ(menuScreen.chosenMap(), EASY_MAP);
    paint();  // the buffers and the start gate
    send(WMSG_KEYDOWN, VKEY_SPACE, PRESS);

    Flyer& local = race.localFlyer();
    std::vector<int> tops;
    bool held = false;
    bool finished = false;
    int heldFor = 0;
    for (int f = 0; f < 20000 && mainWindow.currentScreen == SCREEN_RACE; ++f) {
        tops.push_back(local.baseY + FALL_PER_FRAME * race.frameNo - local.lift);
        const int boxX = race.cameraX + local.positionX + FLYER_DRAW_OFFSET_X + pilot::BOX_LEFT;
        const bool button = player.button(f, tops, boxX);
        if (button && !held) {
            send(WMSG_KEYDOWN, UP, PRESS);
            heldFor = 0;
        } else if (button && ++heldFor % REPEAT_EVERY == 0) {
            send(WMSG_KEYDOWN, UP, REPEAT);
            send(WMSG_KEYDOWN, VKEY_SPACE, REPEAT);
        } else if (!button && held) {
            send(WMSG_KEYUP, UP, RELEASE);
        }
        held = button;
        // The key climbs exactly as the button would.
        ASSERT_EQ(race.liftHeld, button) << "frame " << f;
        ASSERT_TRUE(local.boosting) << "frame " << f;
        if (race.cameraX > GOAL_CAMERA_X) finished = true;
        paint();
    }
    if (held) send(WMSG_KEYUP, UP, RELEASE);
    send(WMSG_KEYUP, VKEY_SPACE, RELEASE);
    EXPECT_TRUE(finished) << "the flyer got to course x " << race.cameraX;
    EXPECT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
}

}  // namespace keysracecases
}  // namespace
