/*
 * Builds the path of a course's race track and starts tracks looping, noting each start in one
 * shared record that tells the last path and the number of starts.
 */
#include "sound/MusicTracks.h"

#include <cstdio>

#include "platform/Audio.h"

namespace {

struct TrackRecord {
    std::string last;
    int starts = 0;
};

// Function-local, so it exists whatever the order of static initialisation.
TrackRecord& record() {
    static TrackRecord tracks;
    return tracks;
}

}  // namespace

std::string raceTrack(int mapNumber) {
    char path[64];
    std::snprintf(path, sizeof path, TRACK_RACE_PATTERN, mapNumber);
    return path;
}

void playTrack(const char* path) {
    playMusicLoop(path);
    // The record keeps its own copy of the path.
    record().last = path;
    record().starts += 1;
}

const std::string& lastTrackPlayed() { return record().last; }

int trackStartCount() { return record().starts; }
