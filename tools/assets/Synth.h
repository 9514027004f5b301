#pragma once
// A small synthesiser and sequencer. A song is rendered into a circular buffer exactly a whole
// number of bars long: every sound that rings past the end wraps round to the beginning, so the
// file loops without a seam.
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

constexpr int SAMPLE_RATE = 22050;
// Peaks as fractions of full scale. A crash plays over the music, and the mixer adds the two: a
// music peak under an effect peak must stay below full scale, with room for the resampler's
// overshoot.
constexpr float MUSIC_PEAK = 0.40f;
constexpr float EFFECT_PEAK = 0.45f;

enum class Voice {
    SQUARE_LEAD,
    PULSE_ARP,
    TRIANGLE_BASS,
    FM_BASS,
    FM_PIANO,
    FM_BELL,
    SAW_PAD,
    KICK,
    SNARE,
    HAT,
    OPEN_HAT,
    RIM,
    CRASH
};

struct Chord {
    int root;          // MIDI note of the root
    std::string kind;  // "maj", "min", "maj7", "min7", "7"
};

class Song {
public:
    Song(double bpm, int bars);
    int stepSamples() const;  // a sixteenth note
    int length() const { return static_cast<int>(mix_.size()); }
    double secondsPerStep() const { return 15.0 / bpm_; }

    // A note at a step (sixteenths from the start) lasting `steps` sixteenths.
    void note(Voice v, int step, double steps, int midi, float velocity, int bus = 0);
    // "C5/4 E5/2 r/2 ..." : note names with their length in sixteenths, from a start step.
    int melody(Voice v, int step, const std::string& line, float velocity, int bus = 0);
    // A drum line of 16 steps per bar, "x" a hit, "o" a soft one, "." silence.
    void drums(Voice v, int bar, const std::string& pattern, float velocity);
    void chordTones(const Chord& c, int octaveBase, std::vector<int>& out) const;

    // Bus 1 gets an echo of the given delay (steps) and feedback; the buses are then mixed.
    std::vector<int16_t> render(double echoSteps, float feedback, float gain);

private:
    void add(int bus, int start, const std::vector<float>& sound);
    double bpm_;
    int steps_;
    std::vector<float> mix_, echoBus_;
    uint32_t noiseSeed_ = 1;
};

int noteNumber(const std::string& name);  // "C5", "F#4", "Bb3"
std::vector<int16_t> crashEffect();

}  // namespace gen
