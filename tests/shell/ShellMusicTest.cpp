/*
 * Drives the shell window through scripted paints and clicks and checks which music track each one
 * starts. A test lists its steps in a table, and the shared runner performs each step, then
 * compares the current screen and the track start count with that row. In these tables a click
 * changes the screen or the map but starts no music; a new track starts at the paint that follows.
 * Rows depend on the ones before them, since screen, music flag and race state carry over.
 */
#include "ShellFixture.h"
#include "sound/MusicTracks.h"

namespace {
// This file's own names: a batch of the unity build holds other test files.
namespace musiccases {

enum class Do { Paint, Click };

struct MusicStep {
    const char* what;
    Do action;
    int x, y;           // for a click
    int32_t screen;     // the screen after the step
    const char* track;  // the track started by the step, or nullptr for none
};

constexpr int SOLO_X = 200, NETWORK_X = 500, TITLE_Y = 476;
constexpr int NET_BACK_X = 850, NET_BACK_Y = 490, ROOM_X = 816, START_Y = 423, BACK_Y = 498;

class ShellMusic : public ShellTest {
protected:
    // A wrong screen ends the run at that step, because later clicks would land on another
    // screen's buttons. The assertion returns only from this helper, so the calling test still
    // goes on to its next line.
    void run(const MusicStep* steps, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const MusicStep& step = steps[i];
            SCOPED_TRACE(step.what);
            // Taken before the action, so the checks measure this step alone, whatever started
            // earlier.
            const int before = trackStartCount();
            if (step.action == Do::Paint) {
                paint();
            } else {
                click(step.x, step.y);
            }
            ASSERT_EQ(mainWindow.currentScreen, step.screen);
            if (step.track == nullptr) {
                EXPECT_EQ(trackStartCount(), before);
            } else {
                EXPECT_EQ(trackStartCount(), before + 1);
                EXPECT_EQ(lastTrackPlayed(), step.track);
            }
        }
    }
};

TEST_F(ShellMusic, EachTrackStartsOncePerChange) {
    // Held in a named string because the table keeps only its c_str() pointer, which must stay
    // valid until run returns.
    const std::string map2 = raceTrack(2);
    // Five of the sixteen steps start a track: title, room, title, room, then the map's own. The
    // network menu starts none, so coming back from it leaves the title track running.
    const MusicStep steps[] = {
        {"first title paint", Do::Paint, 0, 0, 1, TRACK_TITLE},
        {"second title paint", Do::Paint, 0, 0, 1, nullptr},
        {"to the network menu", Do::Click, NETWORK_X, TITLE_Y, 3, nullptr},
        {"network menu keeps the title track", Do::Paint, 0, 0, 3, nullptr},
        {"back to the title", Do::Click, NET_BACK_X, NET_BACK_Y, 1, nullptr},
        {"title again, same track", Do::Paint, 0, 0, 1, nullptr},
        {"to the solo room", Do::Click, SOLO_X, TITLE_Y, 6, nullptr},
        {"room track", Do::Paint, 0, 0, 6, TRACK_ROOM},
        {"room again", Do::Paint, 0, 0, 6, nullptr},
        {"back to the title", Do::Click, ROOM_X, BACK_Y, 1, nullptr},
        {"title track again", Do::Paint, 0, 0, 1, TRACK_TITLE},
        {"solo room", Do::Click, SOLO_X, TITLE_Y, 6, nullptr},
        {"room track again", Do::Paint, 0, 0, 6, TRACK_ROOM},
        {"start", Do::Click, ROOM_X, START_Y, 2, nullptr},
        {"first race paint", Do::Paint, 0, 0, 2, map2.c_str()},
        {"second race paint", Do::Paint, 0, 0, 2, nullptr},
    };
    run(steps, sizeof steps / sizeof steps[0]);
    race.releaseResources();
}

TEST_F(ShellMusic, RaceTrackFollowsTheMapAndTheRoomTrackComesBack) {
    const std::string map3 = raceTrack(3);
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    menuScreen.menuPage = MENU_PAGE_ROOM;
    // With the flag cleared, the first room paint has to start the room track; left set, that
    // paint would start nothing.
    mainWindow.lobbyMusicOn = false;
    const MusicStep steps[] = {
        {"room track", Do::Paint, 0, 0, 6, TRACK_ROOM},
        {"left map button: map 3", Do::Click, 184, 411, 6, nullptr},
        {"start", Do::Click, ROOM_X, START_Y, 2, nullptr},
        {"first race paint", Do::Paint, 0, 0, 2, map3.c_str()},
    };
    run(steps, sizeof steps / sizeof steps[0]);
    // The race ends alone: back in the room, whose track starts again.
    race.localFlyer().outOfRace = true;
    // Painted outside run, so only the screen is checked here; the next paint must start the room
    // track.
    paint();
    ASSERT_EQ(mainWindow.currentScreen, SCREEN_SOLO_ROOM);
    const MusicStep back[] = {{"room after the race", Do::Paint, 0, 0, 6, TRACK_ROOM}};
    run(back, 1);
}

TEST_F(ShellMusic, NetworkRoomsAndResultKeepOrStartTheRoomTrack) {
    for (int32_t screen : {SCREEN_HOST_ROOM, SCREEN_GUEST_ROOM}) {
        SCOPED_TRACE(screen);
        // Cleared for each screen, or the second room would count its music as already playing.
        mainWindow.lobbyMusicOn = false;
        mainWindow.currentScreen = screen;
        const MusicStep steps[] = {
            {"room track", Do::Paint, 0, 0, screen, TRACK_ROOM},
            {"room again", Do::Paint, 0, 0, screen, nullptr},
        };
        run(steps, 2);
    }
    // At start nothing plays and the flag is set: a room paint starts nothing.
    mainWindow.lobbyMusicOn = true;
    mainWindow.currentScreen = SCREEN_SOLO_ROOM;
    const MusicStep first[] = {{"room first", Do::Paint, 0, 0, 6, nullptr}};
    run(first, 1);
}

}  // namespace musiccases
}  // namespace
