/*
 * Turns a JSON recipe into 16-bit stereo samples and can save them as a WAV file. Layers, then the
 * notes of a tune, are all added by render into one float buffer; echo, end fades and peak scaling
 * follow in that order, so scaling sees the finished mix. One generator, seeded by the recipe,
 * runs through every voice, so reordering layers or adding a random draw changes the noise that
 * comes after. Recipe faults are thrown as BadRecipe deep inside and become a false return with a
 * message in synthesise, and synthesiseClip puts the file's path in front.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace th::sdl {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Thrown by the reading helpers and caught in synthesise, so they need no error returns of their
// own.
struct BadRecipe {
    std::string what;
};

// Small deterministic generator, so a clip is the same on every start.
struct Rng {
    // The shifts and xors in next() would keep a zero state at zero for good. The added 1 means
    // seed 0 starts from state 1.
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 32);
    }
    double uniform() { return next() / 4294967296.0; }          // [0, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }
};

// A missing key gives the default, but a key of the wrong type is an error. A value that is not an
// object counts as having no keys.
double num(const json& j, const char* key, double def) {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) throw BadRecipe{std::string("\"") + key + "\" must be a number"};
    return j[key].get<double>();
}

struct Envelope {
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05;
    void read(const json& j) {
        attack = std::max(0.0, num(j, "attack", attack));
        decay = std::max(0.0, num(j, "decay", decay));
        sustain = std::clamp(num(j, "sustain", sustain), 0.0, 1.0);
        release = std::max(0.0, num(j, "release", release));
    }
    // t: seconds since the note began; len: the note's held length.
    double at(double t, double len) const {
        if (t < 0) return 0;
        double level;
        // Straight lines from 0 to 1, down to sustain, then level. With attack 0.1, decay 0.2 and
        // sustain 0.5, the level at t = 0.2 is 1 - 0.5 * 0.1 / 0.2 = 0.75.
        if (t < attack) level = t / attack;
        else if (t < attack + decay) level = 1 - (1 - sustain) * (t - attack) / std::max(decay, 1e-9);
        else level = sustain;
        // The release starts from the level the note had reached, which may be mid-attack: attack
        // 0.1 and len 0.05 fade from 0.5. The inner call passes len + 1 as the held length, so it
        // cannot enter this branch again.
        if (t > len) {
            double r = (t - len) / std::max(release, 1e-9);
            if (r >= 1) return 0;
            // Level at the release point, then a linear fade.
            double atLen = at(len, len + 1);
            return atLen * (1 - r);
        }
        return level;
    }
};

// The part of a layer that shapes its sound.
struct Voice {
    std::string wave = "sine";
    // A negative `to` means no sweep: sweep() then returns the start value.
    double freq = 440, to = -1;
    bool expCurve = true;
    double gain = 1, duty = 0.5, pan = 0;
    double vibrato = 0, vibratoDepth = 0;  // Hz, semitones
    double lowpass = 0, lowpassTo = -1, highpass = 0;
    double density = 30;
    Envelope env;

    void read(const json& j) {
        if (j.contains("wave")) {
            if (!j["wave"].is_string()) throw BadRecipe{"\"wave\" must be a string"};
            wave = j["wave"].get<std::string>();
            static const char* kWaves[] = {"sine", "triangle", "square", "saw", "noise", "crackle", "bubbles"};
            if (std::none_of(std::begin(kWaves), std::end(kWaves), [&](const char* w) { return wave == w; }))
                throw BadRecipe{"unknown wave '" + wave + "'"};
        }
        freq = num(j, "freq", freq);
        to = num(j, "to", to);
        // Anything but "linear" selects the exponential curve.
        if (j.contains("curve")) expCurve = j["curve"] != "linear";
        gain = num(j, "gain", gain);
        // The limits keep a square wave from sticking at one level for its whole cycle.
        duty = std::clamp(num(j, "duty", duty), 0.05, 0.95);
        pan = std::clamp(num(j, "pan", pan), -1.0, 1.0);
        vibrato = num(j, "vibrato", vibrato);
        vibratoDepth = num(j, "vibratoDepth", vibratoDepth);
        lowpass = num(j, "lowpass", lowpass);
        lowpassTo = num(j, "lowpassTo", lowpassTo);
        highpass = num(j, "highpass", highpass);
        density = std::max(0.0, num(j, "density", density));
        env.read(j);
    }
};

// Gives the value at u, from 0 to 1, on the way from a to b. The exponential curve needs both ends
// above zero, and otherwise the line is used. From 200 to 800 at u = 0.5 it gives 400, where the
// line gives 500.
double sweep(double a, double b, double u, bool expCurve) {
    if (b < 0 || a == b) return a;
    if (expCurve && a > 0 && b > 0) return a * std::pow(b / a, u);
    return a + (b - a) * u;
}

// Mixes one voice from `start` for `len` held seconds (plus its release) into
// the stereo float buffer; positions wrap when the clip loops.
void render(const Voice& v, double start, double len, double freqMul, std::vector<float>& mix, int rate, bool wrap,
            Rng& rng) {
    size_t frames = mix.size() / 2;
    double total = len + v.env.release;
    size_t n = size_t(total * rate);
    size_t first = size_t(std::max(0.0, start) * rate);
    double phase = 0, lp = 0, hpState = 0;
    // Equal-power panning: the squares of both gains add up to gain squared, so loudness holds as
    // the sound moves. Pan 0 gives each side about 0.71 of the gain, and pan 1 gives left 0 and
    // right all of it.
    double gl = v.gain * std::sqrt(0.5 * (1 - v.pan)), gr = v.gain * std::sqrt(0.5 * (1 + v.pan));
    // Events for crackle and bubbles.
    struct Blip {
        double at, f, amp, dur;
    };
    std::vector<Blip> blips;
    if (v.wave == "crackle" || v.wave == "bubbles") {
        double t = 0;
        while (v.density > 0 && t < len) {
            // Random gaps averaging 1 / density seconds, about 33 ms at the default 30. uniform()
            // stays below 1, so the logarithm never gets zero.
            t += -std::log(1 - rng.uniform()) / v.density;
            if (t >= len) break;
            // Without a positive `to`, pitches are drawn from the octave above freq.
            double hi = v.to > 0 ? v.to : v.freq * 2;
            blips.push_back({t, rng.range(v.freq, hi), rng.range(0.4, 1.0),
                             v.wave == "bubbles" ? rng.range(0.03, 0.08) : rng.range(0.001, 0.004)});
        }
    }
    // The blips were made in rising time order, so one index is enough to start them; `live` holds
    // those now sounding.
    size_t nextBlip = 0;
    std::vector<Blip> live;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        // The sweep ends with the held part, and the release stays at the final value. A zero len
        // starts there at once.
        double u = len > 0 ? std::min(1.0, t / len) : 1;
        double f = sweep(v.freq, v.to, u, v.expCurve) * freqMul;
        // The depth is in semitones either way: 12 swings the pitch between half and double.
        if (v.vibrato > 0) f *= std::pow(2.0, v.vibratoDepth / 12 * std::sin(2 * kPi * v.vibrato * t));
        double s = 0;
        if (v.wave == "sine") s = std::sin(2 * kPi * phase);
        else if (v.wave == "triangle") s = 1 - 4 * std::abs(phase - 0.5);
        else if (v.wave == "square") s = phase < v.duty ? 0.8 : -0.8;
        else if (v.wave == "saw") s = 2 * phase - 1;
        else if (v.wave == "noise") s = rng.range(-1, 1);
        else {
            while (nextBlip < blips.size() && blips[nextBlip].at <= t) live.push_back(blips[nextBlip++]);
            for (auto& b : live) {
                double bt = t - b.at;
                if (v.wave == "crackle") {
                    s += b.amp * rng.range(-1, 1) * (1 - bt / b.dur);
                } else {
                    // A bubble: a sine chirping upwards as it closes.
                    double bf = b.f * (1 + 1.5 * bt / b.dur);
                    s += b.amp * std::sin(2 * kPi * bf * bt) * std::exp(-4 * bt / b.dur);
                }
            }
            // A crackle has faded to zero after one dur. A bubble decays exponentially and is kept
            // for three, when exp(-12) leaves next to nothing.
            std::erase_if(live, [&](const Blip& b) { return t - b.at >= (v.wave == "bubbles" ? 3 * b.dur : b.dur); });
        }
        // Phase counts cycles and is kept in [0, 1). Adding up f / rate each frame, instead of
        // computing f * t, keeps the wave free of jumps while f changes.
        phase += f / rate;
        phase -= std::floor(phase);
        if (v.lowpass > 0) {
            double fc = sweep(v.lowpass, v.lowpassTo, u, true);
            // One-pole filter: each frame moves lp towards the input by the share a, which nears 1
            // as the cutoff rises. At 1000 Hz and 44100 frames a second, a is about 0.13.
            double a = 1 - std::exp(-2 * kPi * fc / rate);
            lp += a * (s - lp);
            s = lp;
        }
        // The high-pass follows the same low-pass sum and then subtracts its result, leaving what
        // changes faster.
        if (v.highpass > 0) {
            double a = 1 - std::exp(-2 * kPi * v.highpass / rate);
            hpState += a * (s - hpState);
            s -= hpState;
        }
        double e = v.env.at(t, len);
        size_t at = first + i;
        // In a looping clip the tail lands on the start: frame 1010 of 1000 goes to 10. Otherwise
        // every later frame is past the end too, so the loop can stop.
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        // Voices add up and may pass 1.0 here; synthesise scales the whole mix afterwards.
        mix[2 * at] += float(s * e * gl);
        mix[2 * at + 1] += float(s * e * gr);
    }
}

// "C4", "F#3", "Bb5" -> frequency.
double noteFreq(const std::string& name) {
    // Semitones above C, because octave numbers change at C and not at A.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw BadRecipe{"bad note '" + name + "'"};
    int semi = kSemis[name[0] - 'A'];
    size_t i = 1;
    // The octave belongs to the letter, so "Cb4" is one semitone below C4, the same pitch as B3.
    if (name[i] == '#') semi++, i++;
    else if (name[i] == 'b') semi--, i++;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) throw BadRecipe{"bad note '" + name + "'"};
    int octave = std::atoi(name.c_str() + i);
    // A4 gives 12 * 5 + 9 = 69, hence exactly 440 Hz; C4 gives 60, about 261.6 Hz.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Notes: tokens "C4", "C4+E4+G4" (a chord), with ":beats" (default 1),
// "." a rest, "-" holds the previous note one more beat.
void renderTrack(const json& tr, double beat, std::vector<float>& mix, int rate, bool wrap, Rng& rng) {
    Voice v;
    v.read(tr);
    if (!tr.contains("notes") || !tr["notes"].is_string()) throw BadRecipe{"a track needs a \"notes\" string"};
    double step = num(tr, "step", 1);  // beats per token without ":"
    // The share of its length a note is held; its release comes after that. At tempo 120, "C4:2"
    // with 0.9 is held for 2 * 0.5 * 0.9 = 0.9 seconds.
    double legato = std::clamp(num(tr, "legato", 0.9), 0.05, 1.0);
    std::stringstream ss(tr["notes"].get<std::string>());
    std::string tok;
    struct Note {
        double at, len;
        std::vector<double> freqs;
    };
    std::vector<Note> notes;
    double t = 0;
    while (ss >> tok) {
        double len = step;
        auto colon = tok.find(':');
        if (colon != std::string::npos) {
            // Text that is not a number reads as 0 and is refused just below.
            len = std::atof(tok.c_str() + colon + 1);
            tok = tok.substr(0, colon);
            if (len <= 0) throw BadRecipe{"bad note length in '" + tok + "'"};
        }
        if (tok == "-") {
            // With no note before it, a hold acts as a rest, since time moves on below for every
            // token.
            if (!notes.empty()) notes.back().len += len;
        } else if (tok != ".") {
            Note n{t, len, {}};
            std::stringstream cs(tok);
            std::string one;
            while (std::getline(cs, one, '+')) n.freqs.push_back(noteFreq(one));
            notes.push_back(n);
        }
        t += len;
    }
    for (auto& n : notes)
        for (double f : n.freqs) {
            // Each note of a chord is a separate voice with the track's settings. Its pitch comes
            // from the note, so any sweep in the track is switched off.
            Voice nv = v;
            nv.freq = f;
            nv.to = -1;
            render(nv, n.at * beat, n.len * beat * legato, 1, mix, rate, wrap, rng);
        }
}

}  // namespace

bool synthesise(const std::string& text, Pcm& out, std::string& error, int rate) {
    // With exceptions off, bad JSON comes back as a discarded value, tested first inside the try.
    json r = json::parse(text, nullptr, false);
    try {
        if (r.is_discarded() || !r.is_object()) throw BadRecipe{"not a JSON object"};
        if (!r.contains("duration") || !r["duration"].is_number() || r["duration"].get<double>() <= 0)
            throw BadRecipe{"needs a positive \"duration\""};
        if (!r.contains("loop") || !r["loop"].is_boolean()) throw BadRecipe{"needs a bool \"loop\""};
        // From here on a failure leaves `out` with its rate, duration and loop flag but no
        // samples, which are filled in only at the very end.
        out = Pcm{};
        out.rate = rate;
        out.duration = r["duration"].get<double>();
        out.loop = r["loop"].get<bool>();
        size_t frames = size_t(std::llround(out.duration * rate));
        // A very short duration can be positive and still round to no frames.
        if (frames == 0 || out.duration > 120) throw BadRecipe{"\"duration\" out of range"};
        std::vector<float> mix(frames * 2, 0.0f);
        Rng rng(uint64_t(num(r, "seed", 1)));
        if (r.contains("layers")) {
            if (!r["layers"].is_array()) throw BadRecipe{"\"layers\" must be an array"};
            for (auto& l : r["layers"]) {
                Voice v;
                v.read(l);
                double start = num(l, "start", 0);
                // By default the release ends with the clip: duration 2, start 0.5 and release
                // 0.05 give 1.45. A negative result is raised to 0 at the call.
                double len = num(l, "length", out.duration - start - v.env.release);
                int repeat = int(num(l, "repeat", 1));
                double every = num(l, "every", 0.1);
                for (int k = 0; k < std::max(1, repeat); ++k)
                    render(v, start + k * every, std::max(0.0, len), 1, mix, rate, out.loop, rng);
            }
        }
        if (r.contains("tune")) {
            const json& tune = r["tune"];
            double beat = 60.0 / std::max(1.0, num(tune, "tempo", 120));
            if (!tune.contains("tracks") || !tune["tracks"].is_array()) throw BadRecipe{"\"tune\" needs \"tracks\""};
            for (auto& tr : tune["tracks"]) renderTrack(tr, beat, mix, rate, out.loop, rng);
        }
        if (r.contains("echo")) {
            const json& e = r["echo"];
            size_t d = size_t(std::max(0.001, num(e, "delay", 0.15)) * rate);
            float fb = float(std::clamp(num(e, "feedback", 0.3), 0.0, 0.9));
            // y[i] = x[i] + fb * y[i - d]; a looping clip's echo wraps round, run
            // for a few cycles so the seam settles.
            std::vector<float> dry = mix;
            // Frames are taken in rising order, so mix[src] already carries its own echoes and one
            // pass builds the whole dying chain. In a loop the first d frames read the clip's end,
            // which is not final until later passes.
            int passes = out.loop ? 8 : 1;
            for (int p = 0; p < passes; ++p)
                for (size_t i = 0; i < frames; ++i) {
                    // Nothing sounded before these frames, so they stay dry.
                    if (!out.loop && i < d) continue;
                    // Adding frames before subtracting keeps the unsigned value from dropping
                    // below zero, and d % frames allows a delay longer than the clip. With 1000
                    // frames and d = 300, frame 100 reads frame 800.
                    size_t src = (i + frames - d % frames) % frames;
                    mix[2 * i] = dry[2 * i] + fb * mix[2 * src];
                    mix[2 * i + 1] = dry[2 * i + 1] + fb * mix[2 * src + 1];
                }
        }
        // Short fades at both ends of a one-shot clip, against clicks.
        if (!out.loop) {
            // Two milliseconds, or a quarter of a very short clip, so that the two fades never
            // overlap.
            size_t fade = std::min(frames / 4, size_t(rate / 500));
            for (size_t i = 0; i < fade; ++i) {
                float g = float(i) / float(fade);
                mix[2 * i] *= g;
                mix[2 * i + 1] *= g;
                mix[2 * (frames - 1 - i)] *= g;
                mix[2 * (frames - 1 - i) + 1] *= g;
            }
        }
        float peak = 0;
        for (float s : mix) peak = std::max(peak, std::abs(s));
        // Silence is refused, which also keeps the division below away from zero.
        if (peak <= 1e-6f) throw BadRecipe{"makes no sound"};
        // The peak is in decibels below full scale and is capped at -1.5, so a recipe asking for 0
        // gets -1.5. The default -3 puts the loudest sample at about 0.71.
        double peakDb = std::min(-1.5, num(r, "peak", -3));
        double scale = std::pow(10.0, peakDb / 20) / peak;
        out.samples.resize(mix.size());
        for (size_t i = 0; i < mix.size(); ++i)
            out.samples[i] = int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767));
    } catch (const BadRecipe& b) {
        error = b.what;
        return false;
    }
    return true;
}

bool synthesiseClip(const std::string& assetsDir, const std::string& name, Pcm& out, std::string& error, int rate) {
    std::string path = assetsDir + "/sounds/" + name + ".json";
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!synthesise(ss.str(), out, error, rate)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::vector<std::string> clipNames(const std::string& assetsDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    for (auto& e : std::filesystem::directory_iterator(assetsDir + "/sounds", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified, so sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool writeWav(const Pcm& pcm, const std::string& path, std::string& error) {
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot write";
        return false;
    }
    // WAV numbers are little-endian; writing byte by byte gives that on any machine.
    auto u32 = [&](uint32_t v) { f.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](uint16_t v) { f.put(char(v)).put(char(v >> 8)); };
    uint32_t bytes = uint32_t(pcm.samples.size() * 2);
    f.write("RIFF", 4);
    // This size leaves out the first 8 bytes of the file: the header is 44 bytes, so 36 of it
    // count.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(uint32_t(pcm.rate));
    // Bytes a second: two channels of two bytes for each frame.
    u32(uint32_t(pcm.rate) * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (int16_t s : pcm.samples) u16(uint16_t(s));
    if (!f) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

bool renderSoundWav(const std::string& assetsDir, const std::string& name, const std::string& path,
                    std::string& error) {
    Pcm pcm;
    // The file is opened only after synthesis succeeds, so a bad recipe leaves an existing file
    // untouched.
    return synthesiseClip(assetsDir, name, pcm, error) && writeWav(pcm, path, error);
}

}  // namespace th::sdl
