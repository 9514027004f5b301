/*
 * Turns note and drum lines into 16-bit samples of a looping song, by adding waveforms computed
 * from formulas into circular buffers. Melody and drum patterns break down into single notes, each
 * synthesised whole and then added to the dry or the echo buffer at its step. Rendering reads both
 * buffers without changing them, so notes must be placed before it to be heard in its result. The
 * crash effect stands apart from any song but shares the noise and square oscillators.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Canvas.h"

namespace gen {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Equal temperament around note 69 at 440 Hz: 12 semitones double the pitch, so 81 gives 880.
double frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Band-limited step correction for the square and saw oscillators.
double polyBlep(double t, double dt) {
    // Phase t runs from 0 to 1 and dt is its advance per sample. Only the sample on either side of
    // the wrap is corrected: the result nears +1 just before it and is -1 at t = 0, which pulls
    // both sides of a -1 to 1 step to the middle.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double square(double phase, double dt, double duty) {
    double v = phase < duty ? 1 : -1;
    v += polyBlep(phase, dt);
    // Shift the phase so the falling edge sits at 0: phase 0.1 with duty 0.25 gives -0.15, wrapped
    // to 0.85. This correction is subtracted because the step goes down.
    double p2 = phase - duty;
    if (p2 < 0) p2 += 1;
    v -= polyBlep(p2, dt);
    return v;
}

double saw(double phase, double dt) { return 2 * phase - 1 - polyBlep(phase, dt); }

// Runs from -1 up to 1 at half phase and back, with no jump, so it needs no step correction.
double triangle(double phase) { return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; }

// Attack, decay to sustain, release after the held time; never a jump at either end.
double envelope(double t, double held, double attack, double decay, double sustain,
                double release) {
    double level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1 - (1 - sustain) * (t - attack) / decay;
    else
        level = sustain;
    // The release scales whatever level the earlier stages give at t, so a note shorter than its
    // attack fades without first leaping to full level.
    if (t > held) {
        double r = (t - held) / release;
        // Without the cut at r = 1 the squared curve would rise again after the release.
        level *= r >= 1 ? 0 : (1 - r) * (1 - r);
    }
    return level;
}

// Xorshift generator. The state must not be 0, which would stay 0 forever; the low 24 bits map to
// -1 up to just under 1.
struct Noise {
    uint32_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xFFFFFF) / 8388608.0 - 1.0;
    }
};

std::vector<float> synthesize(Voice v, double seconds, int midi, float vel, uint32_t seed) {
    const double sr = SAMPLE_RATE;
    double f = frequency(midi);
    double release = 0.08, tail = 0;
    switch (v) {
        case Voice::SAW_PAD:
            release = 0.5;
            break;
        case Voice::FM_PIANO:
            release = 0.35;
            break;
        case Voice::FM_BELL:
            release = 0.6;
            break;
        case Voice::TRIANGLE_BASS:
        case Voice::FM_BASS:
            release = 0.05;
            break;
        default:
            break;
    }
    // Drum voices ring for a fixed time whatever the note's length; pitched voices last for the
    // held time plus the release.
    switch (v) {
        case Voice::KICK:
            tail = 0.32;
            break;
        case Voice::SNARE:
            tail = 0.22;
            break;
        case Voice::HAT:
            tail = 0.05;
            break;
        case Voice::OPEN_HAT:
            tail = 0.22;
            break;
        case Voice::RIM:
            tail = 0.05;
            break;
        case Voice::CRASH:
            tail = 1.2;
            break;
        default:
            tail = seconds + release;
            break;
    }
    int n = static_cast<int>(tail * sr) + 1;
    std::vector<float> out(n);
    // The product wraps at 32 bits. The odd multiplier sends neighbouring seeds to distant states,
    // so successive hits get different noise, while equal seeds repeat exactly.
    Noise noise{seed * 2654435761u + 12345u};
    // Phases count cycles, not radians. All of these carry over from sample to sample: lp and hp
    // are filter outputs, prev the last noise value.
    double phase = 0, mphase = 0, lp = 0, hp = 0, prev = 0;
    for (int i = 0; i < n; ++i) {
        double t = i / sr;
        double s = 0;
        switch (v) {
            case Voice::SQUARE_LEAD: {
                // Vibrato of 0.6 percent fades in over a quarter second from 0.12 s, so the pitch
                // does not jump when it starts.
                double vib =
                    t > 0.12 ? 0.006 * std::sin(TWO_PI * 5.5 * t) * std::min(1.0, (t - 0.12) * 4)
                             : 0;
                double dt = f * (1 + vib) / sr;
                double duty = 0.5 - 0.22 * std::min(1.0, t * 3);
                s = 0.5 * square(phase, dt, duty) + 0.25 * saw(mphase, dt * 1.004);
                // A one-pole low-pass: the output moves 45 percent of the way to the input at each
                // sample. A smaller share sounds duller.
                lp += (s - lp) * 0.45;
                s = lp * envelope(t, seconds, 0.006, 0.12, 0.7, release);
                // The duty test and the step correction need a phase below 1, hence the wrap. The
                // FM voices feed theirs only to sines and let it grow.
                phase = std::fmod(phase + dt, 1.0);
                mphase = std::fmod(mphase + dt * 1.004, 1.0);
                break;
            }
            case Voice::PULSE_ARP: {
                double dt = f / sr;
                s = square(phase, dt, 0.25);
                double cutoff = 0.08 + 0.6 * std::exp(-t * 18);
                lp += (s - lp) * cutoff;
                s = lp * envelope(t, seconds, 0.003, 0.09, 0.35, 0.05);
                phase = std::fmod(phase + dt, 1.0);
                break;
            }
            case Voice::TRIANGLE_BASS: {
                double dt = f / sr;
                s = triangle(phase) * 0.9 + 0.25 * std::sin(TWO_PI * phase * 2);
                s *= envelope(t, seconds, 0.004, 0.1, 0.8, release);
                phase = std::fmod(phase + dt, 1.0);
                break;
            }
            case Voice::FM_BASS: {
                // The modulation depth falls from 3.7 towards 1.2, so the note starts bright and
                // mellows.
                double index = 1.2 + 2.5 * std::exp(-t * 14);
                s = std::sin(TWO_PI * phase + index * std::sin(TWO_PI * mphase));
                s *= envelope(t, seconds, 0.003, 0.08, 0.7, release);
                phase += f / sr;
                mphase += f / sr;
                break;
            }
            case Voice::FM_PIANO: {
                double index = 1.8 * std::exp(-t * 3.5) + 0.3;
                s = std::sin(TWO_PI * phase + index * std::sin(TWO_PI * mphase));
                s += 0.15 * std::sin(TWO_PI * phase * 2) * std::exp(-t * 6);
                s *= envelope(t, seconds, 0.004, 0.9, 0.35, release);
                phase += f / sr;
                mphase += f / sr;
                break;
            }
            case Voice::FM_BELL: {
                double index = 2.5 * std::exp(-t * 5) + 0.2;
                s = std::sin(TWO_PI * phase + index * std::sin(TWO_PI * mphase));
                s *= envelope(t, seconds, 0.003, 0.5, 0.3, release);
                phase += f / sr;
                // A modulator at 3.5 times the pitch puts partials between the harmonics, such as
                // 2.5f and 4.5f, which gives the metallic ring.
                mphase += f * 3.5 / sr;
                break;
            }
            case Voice::SAW_PAD: {
                double dt = f / sr;
                // The second saw runs 0.6 percent sharp and beats slowly against the first, about
                // 2.6 times a second at 440 Hz.
                double a = saw(phase, dt), b = saw(mphase, dt * 1.006);
                s = 0.5 * (a + b);
                lp += (s - lp) * 0.05;
                s = lp * 1.6 * envelope(t, seconds, 0.25, 0.4, 0.8, release);
                phase = std::fmod(phase + dt, 1.0);
                mphase = std::fmod(mphase + dt * 1.006, 1.0);
                break;
            }
            case Voice::KICK: {
                double pf = 45 + 120 * std::exp(-t * 28);
                // The pitch drops from 165 towards 45 Hz, so the phase is summed step by step;
                // multiplying the current pitch by t would give a wrong sweep.
                phase += pf / sr;
                s = std::sin(TWO_PI * phase) * std::exp(-t * 9);
                s += 0.3 * noise.next() * std::exp(-t * 180);
                s *= std::min(1.0, t / 0.001);
                break;
            }
            case Voice::SNARE: {
                double nz = noise.next();
                // A one-pole high-pass: it follows changes in the noise and lets steady levels die
                // away. A smaller factor leaves a thinner sound.
                hp = 0.8 * (hp + nz - prev);
                prev = nz;
                s = 0.7 * hp * std::exp(-t * 16) +
                    0.45 * std::sin(TWO_PI * 185 * t) * std::exp(-t * 22);
                s *= std::min(1.0, t / 0.001);
                break;
            }
            case Voice::HAT:
            case Voice::OPEN_HAT: {
                double nz = noise.next();
                hp = 0.55 * (hp + nz - prev);
                prev = nz;
                s = hp * std::exp(-t * (v == Voice::HAT ? 60 : 12));
                s *= std::min(1.0, t / 0.0008);
                break;
            }
            case Voice::RIM: {
                s = std::sin(TWO_PI * 1700 * t) * std::exp(-t * 90) +
                    0.4 * noise.next() * std::exp(-t * 120);
                s *= std::min(1.0, t / 0.0008);
                break;
            }
            case Voice::CRASH: {
                double nz = noise.next();
                hp = 0.5 * (hp + nz - prev);
                prev = nz;
                s = hp * std::exp(-t * 3.2) * std::min(1.0, t / 0.002);
                break;
            }
        }
        // the last samples fade out, so nothing ends on a step
        double fade = std::min(1.0, (n - 1 - i) / (0.004 * sr));
        // The fade spans 0.004 * 22050, about 88 samples, and reaches exactly 0 at the last one.
        out[i] = static_cast<float>(s * vel * fade);
    }
    return out;
}

}  // namespace

// Returns -1 for an empty name or one not starting with a capital A to G. A missing octave means
// 4. "Bb3" gives 12 * 4 + 11 - 1 = 58, and "Cb4" crosses down to 59.
int noteNumber(const std::string& name) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return -1;
    int n = base[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#')
        n += 1, ++i;
    else if (i < name.size() && name[i] == 'b')
        n -= 1, ++i;
    int octave = i < name.size() ? std::atoi(name.c_str() + i) : 4;
    return 12 * (octave + 1) + n;
}

Song::Song(double bpm, int bars) : bpm_(bpm), steps_(bars * 16) {
    // Rounded once over the whole song: at 120 bpm a step is 2756.25 samples, so a bar is 44100,
    // where 16 rounded steps would give only 44096. Both buffers must keep this same length.
    int total = static_cast<int>(std::lround(steps_ * secondsPerStep() * SAMPLE_RATE));
    mix_.assign(total, 0);
    echoBus_.assign(total, 0);
}

int Song::stepSamples() const {
    return static_cast<int>(std::lround(secondsPerStep() * SAMPLE_RATE));
}

// Bus 1 is the echo buffer, any other number the dry one. A sound longer than the loop wraps
// repeatedly and adds onto itself. The start must not be negative.
void Song::add(int bus, int start, const std::vector<float>& sound) {
    std::vector<float>& b = bus == 1 ? echoBus_ : mix_;
    int n = static_cast<int>(b.size());
    for (size_t i = 0; i < sound.size(); ++i) b[(start + static_cast<int>(i)) % n] += sound[i];
}

void Song::note(Voice v, int step, double steps, int midi, float velocity, int bus) {
    // Placed from the song's start rather than by adding up rounded steps, so rounding errors do
    // not accumulate.
    int start = static_cast<int>(std::lround(step * secondsPerStep() * SAMPLE_RATE));
    start %= length();
    add(bus, start, synthesize(v, steps * secondsPerStep(), midi, velocity, noiseSeed_++));
}

// Returns the step after the last token, so a following call can carry on from there. A token
// without a slash lasts 4 steps, and a rest only moves the position on.
int Song::melody(Voice v, int step, const std::string& line, float velocity, int bus) {
    std::istringstream in(line);
    std::string token;
    while (in >> token) {
        size_t slash = token.find('/');
        std::string name = token.substr(0, slash);
        int steps = slash == std::string::npos ? 4 : std::atoi(token.c_str() + slash + 1);
        // Held for 92 percent of its length, so "C5/4" is released after 3.68 steps and repeated
        // notes stay distinct.
        if (name != "r") note(v, step, steps * 0.92, noteNumber(name), velocity, bus);
        step += steps;
    }
    return step;
}

// Characters past the sixteenth are ignored, and any but "x" and "o" are silent. The length and
// pitch passed on do not affect the drum voices.
void Song::drums(Voice v, int bar, const std::string& pattern, float velocity) {
    for (int i = 0; i < 16 && i < static_cast<int>(pattern.size()); ++i) {
        if (pattern[i] == 'x')
            note(v, bar * 16 + i, 1, 60, velocity);
        else if (pattern[i] == 'o')
            note(v, bar * 16 + i, 1, 60, velocity * 0.5f);
    }
}

void Song::chordTones(const Chord& c, int octaveBase, std::vector<int>& out) const {
    out.clear();
    // Only the root's pitch class is kept: root 69 with base 48 gives 57, and "min7" then yields
    // 57, 60, 64, 67. An unknown kind falls back to a major triad.
    int root = c.root % 12 + octaveBase;
    std::vector<int> iv;
    if (c.kind == "min")
        iv = {0, 3, 7};
    else if (c.kind == "maj7")
        iv = {0, 4, 7, 11};
    else if (c.kind == "min7")
        iv = {0, 3, 7, 10};
    else if (c.kind == "7")
        iv = {0, 4, 7, 10};
    else
        iv = {0, 4, 7};
    for (int i : iv) out.push_back(root + i);
}

std::vector<int16_t> Song::render(double echoSteps, float feedback, float gain) {
    int n = length();
    int d = static_cast<int>(std::lround(echoSteps * secondsPerStep() * SAMPLE_RATE)) % n;
    // the echo of a looping signal is itself periodic: a few passes of the feedback settle it
    std::vector<float> echo(echoBus_);
    // Each pass reads the finished previous one, hence the second buffer. Six passes give the dry
    // sound plus six repeats, the last at feedback to the sixth power, so feedback must stay below
    // 1 to settle. The double modulo wraps negative positions to the loop's end.
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<float> next(n);
        for (int i = 0; i < n; ++i) next[i] = echoBus_[i] + feedback * echo[((i - d) % n + n) % n];
        echo.swap(next);
    }
    std::vector<float> sum(n);
    for (int i = 0; i < n; ++i) sum[i] = mix_[i] + echo[i];
    // level the mix so that only its rare loudest peaks reach the soft limiter
    std::vector<float> levels;
    for (int i = 0; i < n; i += 7) levels.push_back(std::fabs(sum[i]));
    std::sort(levels.begin(), levels.end());
    // The level that 99.9 percent of the sampled values do not exceed; the floor avoids dividing
    // by zero in a silent song.
    float loud = std::max(1e-6f, levels[levels.size() * 999 / 1000]);
    float peak = 1e-6f;
    for (int i = 0; i < n; ++i) {
        // With gain 1 this level enters the limiter at 0.85 and leaves near 0.69. Since the result
        // is rescaled to a fixed peak, a higher gain brings more saturation and density, not a
        // higher peak.
        sum[i] = std::tanh(sum[i] * gain * 0.85f / loud);
        peak = std::max(peak, std::fabs(sum[i]));
    }
    std::vector<int16_t> out(n);
    float scale = MUSIC_PEAK * 32767 / peak;
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(sum[i] * scale));
    return out;
}

std::vector<int16_t> crashEffect() {
    const int n = static_cast<int>(0.72 * SAMPLE_RATE);
    std::vector<double> shaped(n);
    // The fixed seed makes the effect the same on every run.
    Noise noise{987654321u};
    double phase = 0, lp = 0, crunch = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env =
            std::exp(-t * 5.5) * std::min(1.0, t / 0.002) * std::min(1.0, (n - 1 - i) / 200.0);
        double cutoff = 0.05 + 0.6 * std::exp(-t * 7);
        lp += (noise.next() - lp) * cutoff;
        double f = 60 + 420 * std::exp(-t * 6);  // the falling tone
        phase += f / SAMPLE_RATE;
        // The phase is left unwrapped because the half-speed sine needs two cycles to repeat; only
        // the square takes it modulo 1.
        double tone = square(std::fmod(phase, 1.0), f / SAMPLE_RATE, 0.5) * 0.35 +
                      std::sin(TWO_PI * phase * 0.5) * 0.4;
        // Holding one noise value for 40 samples gives a coarse, stepped crackle, about 551 steps
        // a second.
        if (i % 40 == 0) crunch = noise.next();
        double s = (lp * 1.3 + tone * std::exp(-t * 2.5) + crunch * 0.25 * std::exp(-t * 14)) * env;
        shaped[i] = std::tanh(s * 1.6);
    }
    double peak = 1e-9;
    for (double s : shaped) peak = std::max(peak, std::fabs(s));
    std::vector<int16_t> out(n);
    // The loudest sample lands at 0.45 of full scale, whatever the shaping above produced.
    const double scale = EFFECT_PEAK * 32767 / peak;
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(shaped[i] * scale));
    return out;
}

}  // namespace gen
