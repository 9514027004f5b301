// The four music tracks and the crash sound. Each track has its own key, tempo and mood:
// the title is a bright march in C, the waiting room a slow jazzy loop in F, the sky course
// a quick tune in G and the cave course a driving one in D minor.
#include "Assets.h"
#include "Synth.h"

namespace gen {

namespace {

Chord chord(const char* root, const char* kind) { return Chord{noteNumber(root), kind}; }

std::vector<int16_t> titleTrack() {
    // One chord per bar, indexed directly by the bar loop, so this list must hold at least as many
    // entries as there are bars.
    const std::vector<Chord> bars{chord("C3", "maj"), chord("G2", "maj"), chord("A2", "min"),
                                  chord("F2", "maj"), chord("C3", "maj"), chord("G2", "maj"),
                                  chord("F2", "maj"), chord("G2", "7")};
    Song song(128, 8);
    // The number after each slash is a length in sixteenth steps, and each quoted line adds up to
    // one bar of 16: 2 + 2 + 4 + 2 + 2 + 4 in the first. Keep that sum when changing notes, or the
    // tune slides against the chords and drums, which are placed by bar number.
    song.melody(Voice::SQUARE_LEAD, 0,
                "G4/2 C5/2 E5/4 D5/2 C5/2 D5/4 "
                "B4/4 D5/4 G5/6 r/2 "
                "A4/2 C5/2 E5/4 D5/2 C5/2 A4/4 "
                "F4/4 A4/4 C5/8 "
                "G4/2 C5/2 E5/4 G5/4 E5/4 "
                "D5/4 G5/4 B5/6 A5/2 "
                "A5/4 G5/2 F5/2 E5/4 D5/4 "
                "D5/4 E5/2 D5/2 B4/4 G4/4",
                0.32f, 1);
    std::vector<int> tones;
    for (int b = 0; b < 8; ++b) {
        const Chord& c = bars[b];
        song.chordTones(c, 48, tones);
        // The pad holds for 15.5 of the 16 steps, leaving a short gap before the next chord.
        // Adding 12 lifts it an octave, clear of the bass.
        for (int t : tones) song.note(Voice::SAW_PAD, b * 16, 15.5, t + 12, 0.07f);
        const int steps[8] = {0, 2, 4, 6, 8, 10, 12, 14};
        // Semitones above the root: 7 is the fifth and 12 the octave. Taking them from the root
        // alone lets the same figure fit major, minor and seventh chords.
        const int offsets[8] = {0, 0, 7, 0, 12, 0, 7, 0};
        for (int i = 0; i < 8; ++i)
            song.note(Voice::TRIANGLE_BASS, b * 16 + steps[i], 1.7, c.root + offsets[i], 0.42f);
        song.drums(Voice::KICK, b, "x.......x.x.....", 0.9f);
        // A drum pattern has one character for each of the bar's 16 steps. The last bar adds hits
        // on steps 14 and 15 to lead back to the start.
        song.drums(Voice::SNARE, b, b == 7 ? "....x.......x.xx" : "....x.......x...", 0.45f);
        song.drums(Voice::HAT, b, "x.o.x.o.x.o.x.o.", 0.16f);
        if (b % 4 == 0) song.drums(Voice::CRASH, b, "x...............", 0.11f);
        // a chiming counter line on the off-beats
        for (int i = 0; i < 4; ++i)
            song.note(Voice::FM_BELL, b * 16 + 2 + i * 4, 1.5, tones[i % tones.size()] + 24, 0.07f);
    }
    return song.render(3, 0.28f, 1.0f);
}

std::vector<int16_t> roomTrack() {
    // The second four bars repeat the chords of the first four, while the melody runs on for all
    // eight.
    const std::vector<Chord> bars{chord("F2", "maj7"),  chord("D2", "min7"), chord("Bb1", "maj7"),
                                  chord("C2", "7"),     chord("F2", "maj7"), chord("D2", "min7"),
                                  chord("Bb1", "maj7"), chord("C2", "7")};
    Song song(100, 8);
    song.melody(Voice::FM_BELL, 0,
                "A4/6 C5/2 E5/4 r/4 "
                "D5/4 C5/2 A4/2 F4/8 "
                "D5/6 F5/2 A5/4 G5/4 "
                "E5/8 r/4 C5/4 "
                "A4/4 C5/4 F5/4 E5/4 "
                "D5/6 E5/2 F5/4 A5/4 "
                "G5/4 F5/2 D5/2 Bb4/4 D5/4 "
                "C5/12 r/4",
                0.3f, 1);
    std::vector<int> tones;
    for (int b = 0; b < 8; ++b) {
        const Chord& c = bars[b];
        song.chordTones(c, 48, tones);
        // electric piano chords on the "and" of the beats
        for (int hit : {2, 7, 10, 14})
            for (int t : tones)
                song.note(Voice::FM_PIANO, b * 16 + hit, hit == 7 ? 3 : 1.5, t + 12, 0.07f);
        song.note(Voice::TRIANGLE_BASS, b * 16, 7, c.root, 0.5f);
        song.note(Voice::TRIANGLE_BASS, b * 16 + 8, 5, c.root + 7, 0.45f);
        // The modulo makes the last bar look ahead to the first, so the bass also leads across the
        // loop point.
        int next = bars[(b + 1) % 8].root;
        // A passing note one semitone from the next root, on the side the bass is coming from.
        // Going up from Bb1 to C2 it plays B1, and going down from F2 to D2 it plays D#2. An
        // unchanged root would be approached from above.
        song.note(Voice::TRIANGLE_BASS, b * 16 + 14, 1.8, next + (next > c.root ? -1 : 1), 0.4f);
        song.drums(Voice::KICK, b, "x.........x.....", 0.55f);
        song.drums(Voice::RIM, b, "....x.......x...", 0.22f);
        song.drums(Voice::HAT, b, "x..ox..ox..ox.xo", 0.1f);
    }
    return song.render(6, 0.35f, 1.0f);
}

std::vector<int16_t> skyRaceTrack() {
    const std::vector<Chord> bars{chord("G2", "maj"), chord("E2", "min"), chord("C2", "maj"),
                                  chord("D2", "maj")};
    Song song(150, 16);
    song.melody(Voice::SQUARE_LEAD, 0,
                "D5/2 G5/2 B5/2 A5/2 G5/4 D5/4 "
                "E5/2 G5/2 B5/2 A5/2 G5/4 E5/4 "
                "C5/2 E5/2 G5/2 F#5/2 E5/4 C5/4 "
                "D5/4 F#5/4 A5/8 "
                "B5/4 A5/2 G5/2 A5/4 B5/4 "
                "G5/4 E5/4 B4/8 "
                "C5/2 D5/2 E5/2 G5/2 E5/4 D5/4 "
                "D5/4 E5/2 F#5/2 A5/8 "
                "G5/4 B5/4 D6/6 B5/2 "
                "B5/4 G5/4 E5/8 "
                "E5/2 G5/2 C6/4 B5/2 A5/2 G5/4 "
                "F#5/4 A5/4 D6/8 "
                "D6/2 B5/2 G5/4 A5/2 B5/2 G5/4 "
                "E5/4 G5/4 B5/4 G5/4 "
                "C6/4 B5/2 A5/2 G5/4 E5/4 "
                "F#5/4 A5/4 D5/8",
                0.3f, 1);
    std::vector<int> tones;
    for (int b = 0; b < 16; ++b) {
        // Four chords go round four times under a melody of sixteen bars, hence the modulo here
        // but not in the other tracks.
        const Chord& c = bars[b % 4];
        song.chordTones(c, 60, tones);
        for (int i = 0; i < 16; ++i) {
            // The tone order is 0 1 2 1 on the first beat and 1 2 0 1 on the second, which is also
            // an octave higher. Because i % 3 does not line up with the beat, the figure keeps
            // shifting within the bar. It needs chords of at least three tones.
            int t = tones[(i % 4 == 3) ? 1 : i % 3] + (i % 8 >= 4 ? 12 : 0);
            song.note(Voice::PULSE_ARP, b * 16 + i, 0.9, t, 0.085f);
        }
        for (int i = 0; i < 8; ++i)
            song.note(Voice::TRIANGLE_BASS, b * 16 + i * 2, 1.6, c.root + (i % 2 ? 12 : 0), 0.42f);
        song.drums(Voice::KICK, b, "x...x...x...x...", 0.85f);
        // Bars 7 and 15 end in a roll on the last four steps, which marks the turn into each half.
        // The crash below answers it on bars 0 and 8.
        song.drums(Voice::SNARE, b, b % 8 == 7 ? "....x.......xxxx" : "....x.......x...", 0.42f);
        song.drums(Voice::HAT, b, "oxoxoxoxoxoxoxox", 0.13f);
        if (b % 8 == 0) song.drums(Voice::CRASH, b, "x...............", 0.12f);
    }
    return song.render(3, 0.25f, 1.0f);
}

std::vector<int16_t> caveRaceTrack() {
    // The last eight bars are one four-chord phrase played twice. The first eight are also a
    // repeated phrase, except that its A chord becomes a seventh the second time.
    const std::vector<Chord> bars{
        chord("D2", "min"), chord("Bb1", "maj"), chord("C2", "maj"),  chord("A1", "maj"),
        chord("D2", "min"), chord("Bb1", "maj"), chord("C2", "maj"),  chord("A1", "7"),
        chord("G1", "min"), chord("D2", "min"),  chord("Bb1", "maj"), chord("A1", "7"),
        chord("G1", "min"), chord("D2", "min"),  chord("Bb1", "maj"), chord("A1", "7")};
    Song song(140, 16);
    song.melody(Voice::SQUARE_LEAD, 0,
                "D5/4 F5/2 A5/2 G5/4 F5/4 "
                "F5/2 E5/2 D5/4 Bb4/8 "
                "C5/2 E5/2 G5/4 F5/2 E5/2 C5/4 "
                "E5/4 C#5/4 A4/8 "
                "A5/4 G5/2 F5/2 E5/4 D5/4 "
                "D5/4 F5/4 Bb5/8 "
                "C6/2 G5/2 E5/4 G5/4 E5/4 "
                "C#5/4 E5/4 A5/8 "
                "G5/4 Bb5/4 D6/8 "
                "A5/4 F5/4 D5/8 "
                "F5/2 G5/2 A5/2 Bb5/2 A5/4 F5/4 "
                "E5/4 G5/4 C#6/8 "
                "D6/4 C6/2 Bb5/2 A5/4 G5/4 "
                "F5/4 A5/4 D6/8 "
                "D6/2 C6/2 Bb5/2 A5/2 G5/4 F5/4 "
                "E5/4 C#5/4 A4/8",
                0.3f, 1);
    std::vector<int> tones;
    for (int b = 0; b < 16; ++b) {
        const Chord& c = bars[b];
        song.chordTones(c, 48, tones);
        for (int t : tones) song.note(Voice::SAW_PAD, b * 16, 15.5, t + 12, 0.06f);
        // pulsing FM bass in sixteenths, accented on the beat
        for (int i = 0; i < 16; ++i) {
            // The bass stays on the root except for the fifth on step 10 and the octave on step
            // 14. Neither is on a beat, so both get the softer volume.
            int n = c.root + (i == 14 ? 12 : (i == 10 ? 7 : 0));
            song.note(Voice::FM_BASS, b * 16 + i, 0.8, n, i % 4 == 0 ? 0.45f : 0.28f);
        }
        const int arp[8] = {0, 2, 1, 2, 0, 2, 1, 3};
        for (int i = 0; i < 8; ++i) {
            // Index 3 gets an extra octave. On a chord of three tones it wraps to tone 0, so the
            // figure ends on the root above; on one of four tones it is the fourth tone, raised.
            int t = tones[arp[i] % tones.size()] + 24 + (arp[i] == 3 ? 12 : 0);
            // The arpeggio takes the odd steps, 1 to 15, in between the eighth notes of the bar.
            song.note(Voice::PULSE_ARP, b * 16 + i * 2 + 1, 1.2, t, 0.07f);
        }
        song.drums(Voice::KICK, b, "x..x..x...x..x..", 0.9f);
        song.drums(Voice::SNARE, b, b % 8 == 7 ? "....x.......x.xx" : "....x.......x...", 0.45f);
        song.drums(Voice::HAT, b, "..x...x...x...x.", 0.14f);
        song.drums(Voice::OPEN_HAT, b, "..............x.", 0.08f);
        if (b % 8 == 0) song.drums(Voice::CRASH, b, "x...............", 0.12f);
    }
    return song.render(3, 0.32f, 1.0f);
}

}  // namespace

// Each track is rendered as its file is written. Output::sound() writes before it looks at the
// earlier result, so one failed file does not stop the rest.
void writeSounds(Output& out) {
    out.sound("sound/BGSound/OPen.wav", titleTrack(), SAMPLE_RATE);
    out.sound("sound/BGSound/대기실.wav", roomTrack(), SAMPLE_RATE);
    out.sound("sound/BGSound/맵2.wav", skyRaceTrack(), SAMPLE_RATE);
    out.sound("sound/BGSound/맵3.wav", caveRaceTrack(), SAMPLE_RATE);
    out.sound("Sound/GameSound/01_Effect.wav", crashEffect(), SAMPLE_RATE);
}

}  // namespace gen
