#include "synth.h"

#include "../components.h"
#include "../files.h"
#include "../json_text.h"
#include "../numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>

namespace th::audio {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Limits far above what any clip here needs (the music is 17 s and about 200
// voice-seconds), so that no recipe can make the loader spin, run out of
// memory or overflow a number.
constexpr double kMaxSeconds = kMaxSoundSeconds;  // a clip's duration
constexpr double kMaxWork = 1000;      // seconds of voices (and blips) in one clip, all layers and notes together
constexpr size_t kMaxLayers = 64, kMaxTracks = 16, kMaxTokens = 4096, kMaxChord = 8;
constexpr double kMaxFreq = 20000;

struct BadRecipe {
    std::string pointer, expected;
};
[[noreturn]] void bad(std::string pointer, std::string expected) {
    throw BadRecipe{std::move(pointer), std::move(expected)};
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// Text from the recipe in an error line: printable, and not too long.
std::string shown(const std::string& s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size() && i < 32; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f) out += char(c);
        else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    return out + (s.size() > 32 ? "...'" : "'");
}

// A key as a JSON pointer token (RFC 6901), printable and cut short.
std::string token(const std::string& key) {
    std::string q = shown(key), out;
    for (char c : q.substr(1, q.size() - 2)) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// One object of a recipe: only the listed keys, every number within its range.
struct Keys {
    const json& j;
    std::string p;

    Keys(const json& obj, std::string pointer, std::initializer_list<const char*> allowed) : j(obj), p(std::move(pointer)) {
        if (!j.is_object()) bad(where(), "an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; })) continue;
            std::string list;
            for (auto* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
            bad(p + "/" + token(it.key()), "one of the keys " + list);
        }
    }
    std::string where() const { return p.empty() ? "/" : p; }
    std::string at(const char* key) const { return p + "/" + key; }
    bool has(const char* key) const { return j.contains(key); }

    double num(const char* key, double def, double lo, double hi) const {
        if (!has(key)) return def;
        const json& v = j[key];
        double d = v.is_number() ? v.get<double>() : std::nan("");
        if (!(d >= lo && d <= hi)) bad(at(key), "a number from " + number(lo) + " to " + number(hi));
        return d;
    }
    // A number above lo (exclusive), at most hi.
    double above(const char* key, double def, double lo, double hi) const {
        double d = num(key, def, lo, hi);
        if (d <= lo) bad(at(key), "a number above " + number(lo) + ", at most " + number(hi));
        return d;
    }
    int64_t whole(const char* key, int64_t def, int64_t lo, int64_t hi) const {
        if (!has(key)) return def;
        const json& v = j[key];
        double d = v.is_number() ? v.get<double>() : std::nan("");
        if (!(d >= double(lo) && d <= double(hi)) || d != std::floor(d))
            bad(at(key), "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return int64_t(d);
    }
    bool flag(const char* key) const {
        if (!has(key) || !j[key].is_boolean()) bad(at(key), "true or false");
        return j[key].get<bool>();
    }
    std::string text(const char* key, const char* what) const {
        if (!has(key) || !j[key].is_string()) bad(at(key), what);
        return j[key].get<std::string>();
    }
    const json& array(const char* key, size_t max, const char* what) const {
        if (!j[key].is_array() || j[key].size() > max) bad(at(key), std::string(what) + ", at most " + std::to_string(max));
        return j[key];
    }
};

// Small deterministic generator, so a clip is the same on every start.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 32);
    }
    double uniform() { return next() / 4294967296.0; }  // [0, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }
};

struct Envelope {
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05;
    void read(const Keys& k) {
        attack = k.num("attack", attack, 0, 10);
        decay = k.num("decay", decay, 0, 10);
        sustain = k.num("sustain", sustain, 0, 1);
        release = k.num("release", release, 0, 10);
    }
    // t: seconds since the note began; len: the note's held length.
    double at(double t, double len) const {
        if (t < 0) return 0;
        double level;
        if (t < attack) level = t / attack;
        else if (t < attack + decay) level = 1 - (1 - sustain) * (t - attack) / std::max(decay, 1e-9);
        else level = sustain;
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

enum class Wave { Sine, Triangle, Square, Saw, Noise, Crackle, Bubbles };

// The keys that shape a sound, shared by layers and note tracks.
#define TH_VOICE_KEYS                                                                                              \
    "wave", "freq", "to", "curve", "gain", "duty", "pan", "vibrato", "vibratoDepth", "lowpass", "lowpassTo",       \
        "highpass", "density", "attack", "decay", "sustain", "release"

struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440, to = -1;  // -1: no sweep
    bool expCurve = true;
    double gain = 1, duty = 0.5, pan = 0;
    double vibrato = 0, vibratoDepth = 0;  // Hz, semitones
    double lowpass = 0, lowpassTo = -1, highpass = 0;
    double density = 30;  // blips a second
    Envelope env;

    void read(const Keys& k) {
        if (k.has("wave")) {
            static const char* kWaves[] = {"sine", "triangle", "square", "saw", "noise", "crackle", "bubbles"};
            std::string w = k.text("wave", "a wave name");
            auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](const char* n) { return w == n; });
            if (it == std::end(kWaves))
                bad(k.at("wave"), "one of sine, triangle, square, saw, noise, crackle, bubbles, not " + shown(w));
            wave = Wave(it - std::begin(kWaves));
        }
        freq = k.num("freq", freq, 0, kMaxFreq);
        to = k.num("to", to, 0, kMaxFreq);
        if (k.has("curve")) {
            std::string c = k.text("curve", "exp or linear");
            if (c != "exp" && c != "linear") bad(k.at("curve"), "exp or linear, not " + shown(c));
            expCurve = c == "exp";
        }
        gain = k.num("gain", gain, 0, 10);
        duty = k.num("duty", duty, 0.05, 0.95);
        pan = k.num("pan", pan, -1, 1);
        vibrato = k.num("vibrato", vibrato, 0, 100);
        vibratoDepth = k.num("vibratoDepth", vibratoDepth, 0, 12);
        lowpass = k.num("lowpass", lowpass, 0, kMaxFreq);
        lowpassTo = k.num("lowpassTo", lowpassTo, 0, kMaxFreq);
        highpass = k.num("highpass", highpass, 0, kMaxFreq);
        density = k.num("density", density, 0, 1000);
        env.read(k);
    }
    bool blips() const { return wave == Wave::Crackle || wave == Wave::Bubbles; }
    // The longest a blip sounds (bubbles ring for three times their length).
    double blipSpan() const { return wave == Wave::Bubbles ? 0.24 : 0.004; }
};

// One voice placed in the clip.
struct Part {
    Voice v;
    double start, len;
};

// Everything the recipe asks to be rendered, checked before any of it is.
struct Score {
    double duration;
    bool loop;
    std::vector<Part> parts;
    double work = 0;

    void add(const Voice& v, double start, double len, const std::string& where) {
        if (start >= duration) bad(where, "sound that begins before the clip ends (at " + number(start) + " s of " +
                                              number(duration) + " s)");
        double span = std::min(len + v.env.release, duration);
        work += span + (v.blips() ? v.density * (len + v.env.release) * v.blipSpan() : 0);
        if (work > kMaxWork)
            bad(where, "at most " + number(kMaxWork) + " s of sound in all the layers and notes of a clip together");
        parts.push_back({v, start, len});
    }
};

double sweep(double a, double b, double u, bool expCurve) {
    if (b < 0 || a == b) return a;
    if (expCurve && a > 0 && b > 0) return a * std::pow(b / a, u);
    return a + (b - a) * u;
}

double onePole(double hz, int rate) { return 1 - std::exp(-2 * kPi * hz / rate); }

// Mixes one part into the stereo float buffer, a slice of samples at a time:
// the oscillator, the filters and the blips keep their state between slices,
// so the slices add up to one whole run. Positions wrap when the clip loops;
// a part never sounds longer than the clip, so it never meets itself.
class PartRender {
public:
    PartRender(const Part& part, size_t frames, int rate, Rng& rng) : p_(part), rate_(rate) {
        const Voice& v = p_.v;
        n_ = std::min(frames, size_t((p_.len + v.env.release) * rate));
        first_ = size_t(p_.start * rate);
        gl_ = v.gain * std::sqrt(0.5 * (1 - v.pan));
        gr_ = v.gain * std::sqrt(0.5 * (1 + v.pan));
        lpSweeps_ = v.lowpassTo >= 0 && v.lowpassTo != v.lowpass;
        lpA_ = onePole(v.lowpass, rate);
        hpA_ = onePole(v.highpass, rate);
        if (v.blips()) {
            // Through the release too, so that they fade out rather than stop.
            double until = p_.len + v.env.release, t = 0;
            while (v.density > 0 && t < until) {
                t += -std::log(1 - rng.uniform()) / v.density;
                if (t >= until) break;
                double hi = v.to > 0 ? v.to : v.freq * 2;
                blips_.push_back({t, rng.range(v.freq, hi), rng.range(0.4, 1.0),
                                  v.wave == Wave::Bubbles ? rng.range(0.03, 0.08) : rng.range(0.001, 0.004)});
            }
        }
    }
    bool done() const { return i_ >= n_; }

    // Renders at most `budget` samples; returns how many it did.
    size_t run(std::vector<float>& mix, bool wrap, Rng& rng, size_t budget) {
        const Voice& v = p_.v;
        const double len = p_.len;
        const int rate = rate_;
        size_t frames = mix.size() / 2, begin = i_, end = budget >= n_ - i_ ? n_ : i_ + budget;
        for (; i_ < end; ++i_) {
            size_t at = first_ + i_;
            if (at >= frames) {
                if (!wrap) {
                    size_t did = i_ - begin;
                    i_ = n_;
                    return did;
                }
                at %= frames;
            }
            double t = double(i_) / rate;
            double u = len > 0 ? std::min(1.0, t / len) : 1;
            double f = sweep(v.freq, v.to, u, v.expCurve);
            if (v.vibrato > 0) f *= std::exp2(v.vibratoDepth / 12 * std::sin(2 * kPi * v.vibrato * t));
            double s = 0;
            switch (v.wave) {
                case Wave::Sine: s = std::sin(2 * kPi * phase_); break;
                case Wave::Triangle: s = 1 - 4 * std::abs(phase_ - 0.5); break;
                case Wave::Square: s = phase_ < v.duty ? 0.8 : -0.8; break;
                case Wave::Saw: s = 2 * phase_ - 1; break;
                case Wave::Noise: s = rng.range(-1, 1); break;
                case Wave::Crackle:
                case Wave::Bubbles:
                    while (nextBlip_ < blips_.size() && blips_[nextBlip_].at <= t) live_.push_back(blips_[nextBlip_++]);
                    for (auto& b : live_) {
                        double bt = t - b.at;
                        if (v.wave == Wave::Crackle) {
                            s += b.amp * rng.range(-1, 1) * (1 - bt / b.dur);
                        } else {
                            // A bubble: a sine chirping upwards as it closes.
                            double bf = b.f * (1 + 1.5 * bt / b.dur);
                            s += b.amp * std::sin(2 * kPi * bf * bt) * std::exp(-4 * bt / b.dur);
                        }
                    }
                    std::erase_if(live_, [&](const Blip& b) { return t - b.at >= (v.wave == Wave::Bubbles ? 3 * b.dur : b.dur); });
                    break;
            }
            phase_ += f / rate;
            phase_ -= std::floor(phase_);
            if (v.lowpass > 0) {
                double a = lpSweeps_ ? onePole(sweep(v.lowpass, v.lowpassTo, u, true), rate) : lpA_;
                lp_ += a * (s - lp_);
                s = lp_;
            }
            if (v.highpass > 0) {
                hpState_ += hpA_ * (s - hpState_);
                s -= hpState_;
            }
            double e = v.env.at(t, len);
            mix[2 * at] += float(s * e * gl_);
            mix[2 * at + 1] += float(s * e * gr_);
        }
        return i_ - begin;
    }

private:
    // Events for crackle and bubbles.
    struct Blip {
        double at, f, amp, dur;
    };
    Part p_;
    int rate_;
    size_t n_ = 0, first_ = 0, i_ = 0;
    double phase_ = 0, lp_ = 0, hpState_ = 0, gl_ = 0, gr_ = 0, lpA_ = 0, hpA_ = 0;
    bool lpSweeps_ = false;
    std::vector<Blip> blips_, live_;
    size_t nextBlip_ = 0;
};

// "C4", "F#3", "Bb5" -> frequency.
double noteFreq(const std::string& name, const std::string& where) {
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    size_t i = 1;
    bool ok = name.size() >= 2 && name[0] >= 'A' && name[0] <= 'G';
    int semi = ok ? kSemis[name[0] - 'A'] : 0;
    if (ok && (name[i] == '#' || name[i] == 'b')) semi += name[i++] == '#' ? 1 : -1;
    ok = ok && i + 1 == name.size() && name[i] >= '0' && name[i] <= '9';
    if (!ok) bad(where, "notes such as C4, F#3 or Bb5 (octaves 0 to 9), not " + shown(name));
    int midi = 12 * (name[i] - '0' + 1) + semi;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

// Notes: tokens "C4", "C4+E4+G4" (a chord), with ":beats" (default `step`),
// "." a rest, "-" holds the previous note one more token.
void scoreTrack(const json& tr, const std::string& p, double beat, Score& score) {
    Keys k(tr, p, {TH_VOICE_KEYS, "notes", "step", "legato"});
    Voice v;
    v.read(k);
    std::string where = k.at("notes");
    std::string text = k.text("notes", "a string of notes");
    double step = k.above("step", 1, 0, 64);
    double legato = k.num("legato", 0.9, 0.05, 1);
    struct Note {
        double at, len;
        std::vector<double> freqs;
    };
    std::vector<Note> notes;
    double t = 0;
    size_t count = 0;
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = 0;;) {  // the tokens between runs of white space
        while (at < text.size() && space(text[at])) ++at;
        if (at == text.size()) break;
        size_t end = at;
        while (end < text.size() && !space(text[end])) ++end;
        std::string tok = text.substr(at, end - at);
        at = end;
        if (++count > kMaxTokens) bad(where, "at most " + std::to_string(kMaxTokens) + " notes");
        double len = step;
        if (auto colon = tok.find(':'); colon != std::string::npos) {
            const char* b = tok.data() + colon + 1;
            const char* e = tok.data() + tok.size();
            if (!readDouble(b, e, len) || !(len > 0 && len <= 64))
                bad(where, "a length of more than 0 and at most 64 beats after ':', not " + shown(tok));
            tok.resize(colon);
        }
        if (tok == "-") {
            if (!notes.empty()) notes.back().len += len;
        } else if (tok != ".") {
            Note n{t, len, {}};
            for (size_t b = 0; b < tok.size();) {
                size_t e = std::min(tok.find('+', b), tok.size());
                n.freqs.push_back(noteFreq(tok.substr(b, e - b), where));
                b = e + 1;
            }
            if (n.freqs.empty() || n.freqs.size() > kMaxChord)
                bad(where, "chords of 1 to " + std::to_string(kMaxChord) + " notes, not " + shown(tok));
            notes.push_back(n);
        }
        t += len;
    }
    for (auto& n : notes)
        for (double f : n.freqs) {
            Voice nv = v;
            nv.freq = f;
            nv.to = -1;
            score.add(nv, n.at * beat, n.len * beat * legato, where);
        }
}

void scoreLayer(const json& l, const std::string& p, Score& score) {
    Keys k(l, p, {TH_VOICE_KEYS, "start", "length", "repeat", "every"});
    Voice v;
    v.read(k);
    double start = k.num("start", 0, 0, kMaxSeconds);
    double len = k.num("length", std::max(0.0, score.duration - start - v.env.release), 0, kMaxSeconds);
    int64_t repeat = k.whole("repeat", 1, 1, 100);
    double every = k.num("every", 0.1, 0, kMaxSeconds);
    for (int64_t r = 0; r < repeat; ++r)
        score.add(v, start + double(r) * every, len, r == 0 ? k.where() : k.at(k.has("every") ? "every" : "repeat"));
}

// Echo: y[i] = x[i] + fb * y[i - d]. A looping clip's echo wraps round, run
// for a few cycles so that the seam settles.
struct Echo {
    size_t delay = 1;  // frames
    float feedback = 0.3f;
};

}  // namespace

// What a clip in the making holds between slices. Its stages, in order: the
// parts rendered; the echo's passes; the fades and the level; the limiter's
// passes; the samples. Every pass over the clip goes a slice of frames at a
// time, in the order a whole run takes them, so the sums come out the same.
struct ClipMaker::State {
    enum class Stage { Render, Echo, Level, Limit, Samples, Done };
    Stage stage = Stage::Render;
    int rate = 44100;
    Score score;
    std::optional<Echo> echo;
    double loudness = kEffectLoudnessDb;
    Rng rng{1};
    std::vector<float> mix, dry, gain;
    size_t part = 0;
    std::optional<PartRender> render;
    int pass = 0, sweep = 0;  // the pass of a stage, the limiter's sweep within it
    size_t at = 0;            // frames of the current sweep done
    double target = 0, ceiling = 0, scale = 1, energy = 0;
    float peak = 0;
    Pcm out;
    std::string error;

    void read(const std::string& text);
    bool step(size_t samples);
    size_t frames() const { return mix.size() / 2; }
    // Runs body(i) for the next `n` frames of a sweep of `total`; true when
    // the sweep is done (and the next may begin).
    template <typename F>
    bool sweepFrames(size_t total, size_t n, F&& body) {
        size_t end = n >= total - at ? total : at + n;
        for (; at < end; ++at) body(at);
        if (at < total) return false;
        at = 0;
        return true;
    }
    void echoes(size_t n);
    void toLevel();
    void level(size_t n);
    void limit(size_t n);
};

void ClipMaker::State::read(const std::string& text) {
    JsonFault fault;
    auto parsed = parseJsonText(text, fault);
    if (!parsed) {
        std::string where = shown(fault.pointer);  // a key given twice may hold anything
        bad(where.substr(1, where.size() - 2), fault.expected);
    }
    json r = std::move(*parsed);
    Keys top(r, "", {"duration", "loop", "loudness", "seed", "layers", "tune", "echo"});
    score.duration = top.above("duration", 0, 0, kMaxSeconds);
    score.loop = top.flag("loop");
    size_t frames = size_t(std::llround(score.duration * rate));
    if (frames == 0) bad(top.at("duration"), "at least one sample's length");
    loudness = top.num("loudness", kEffectLoudnessDb, -40, -6);
    rng = Rng(uint64_t(top.whole("seed", 1, 0, 4294967295)));
    if (top.has("layers")) {
        const json& layers = top.array("layers", kMaxLayers, "an array of layers");
        for (size_t i = 0; i < layers.size(); ++i) scoreLayer(layers[i], top.at("layers") + "/" + std::to_string(i), score);
    }
    if (top.has("tune")) {
        Keys tune(r["tune"], top.at("tune"), {"tempo", "tracks"});
        double beat = 60.0 / tune.num("tempo", 120, 20, 1000);
        const json& tracks = tune.array("tracks", kMaxTracks, "an array of note tracks");
        for (size_t i = 0; i < tracks.size(); ++i)
            scoreTrack(tracks[i], tune.at("tracks") + "/" + std::to_string(i), beat, score);
    }
    if (top.has("echo")) {
        Keys e(r["echo"], top.at("echo"), {"delay", "feedback"});
        echo.emplace();
        echo->delay = std::max<size_t>(1, size_t(e.num("delay", 0.15, 0.001, 10) * rate));
        echo->feedback = float(e.num("feedback", 0.3, 0, 0.9));
    }
    out.rate = rate;
    out.duration = score.duration;
    out.loop = score.loop;
    mix.assign(frames * 2, 0.0f);
}

bool ClipMaker::State::step(size_t samples) {
    using S = Stage;
    switch (stage) {
        case S::Render:
            while (samples > 0 && part < score.parts.size()) {
                if (!render) render.emplace(score.parts[part], frames(), rate, rng);
                samples -= std::min(samples, std::max<size_t>(1, render->run(mix, score.loop, rng, samples)));
                if (render->done()) {
                    render.reset();
                    ++part;
                }
            }
            if (part < score.parts.size()) break;
            if (echo) stage = S::Echo;
            else toLevel();
            break;
        case S::Echo: echoes(samples); break;
        case S::Level: level(samples); break;
        case S::Limit: limit(samples); break;
        case S::Samples:
            if (out.samples.empty()) out.samples.resize(mix.size());
            if (sweepFrames(frames(), samples, [&](size_t i) {
                    for (size_t k = 2 * i; k < 2 * i + 2; ++k)
                        out.samples[k] = int16_t(std::lround(std::clamp(double(mix[k]) * scale * gain[i], -1.0, 1.0) * 32767));
                })) {
                mix = {};
                gain = {};
                stage = S::Done;
            }
            break;
        case S::Done: break;
    }
    return stage != S::Done;
}

// y[i] = x[i] + fb * y[i - d]; a looping clip's wraps round, for a few
// passes so that the seam settles.
void ClipMaker::State::echoes(size_t n) {
    if (pass == 0 && at == 0) dry = mix;
    const size_t total = frames(), d = echo->delay;
    const float fb = echo->feedback;
    const bool loop = score.loop;
    if (!sweepFrames(total, n, [&](size_t i) {
            if (!loop && i < d) return;
            size_t src = (i + total - d % total) % total;
            mix[2 * i] = dry[2 * i] + fb * mix[2 * src];
            mix[2 * i + 1] = dry[2 * i + 1] + fb * mix[2 * src + 1];
        }))
        return;
    if (++pass < (loop ? 8 : 1)) return;
    dry = {};
    pass = 0;
    toLevel();
}

// Into the level stage: a one-shot's fades first.
void ClipMaker::State::toLevel() {
    stage = Stage::Level;
    if (score.loop) return;
    const size_t total = frames();
    // A one-shot fades in over 2 ms against a click, and out over its last
    // 10 ms with a half cosine, so that whatever is left ends at zero
    // without a step. A clip should have died away before that.
    size_t in = std::min(total / 4, size_t(rate / 500)), outN = std::min(total / 4, size_t(rate / 100));
    for (size_t i = 0; i < in; ++i) {
        float g = float(i) / float(in);
        mix[2 * i] *= g;
        mix[2 * i + 1] *= g;
    }
    for (size_t i = 0; i < outN; ++i) {
        float g = float(0.5 - 0.5 * std::cos(kPi * double(i) / double(outN)));
        mix[2 * (total - 1 - i)] *= g;
        mix[2 * (total - 1 - i) + 1] *= g;
    }
}

void ClipMaker::State::level(size_t n) {
    const size_t total = frames();
    // Loudness: the clip's RMS is brought to the recipe's level; peaks that
    // would then pass the ceiling are turned down by the limiter (at most
    // 12 dB: a clip spikier than that stays quieter).
    if (!sweepFrames(total, n, [&](size_t i) {
            for (size_t k = 2 * i; k < 2 * i + 2; ++k) {
                energy += double(mix[k]) * double(mix[k]);
                peak = std::max(peak, std::abs(mix[k]));
            }
        }))
        return;
    double rms = std::sqrt(energy / double(mix.size()));
    if (!(rms > 1e-7)) bad("", "a recipe that makes some sound");
    target = std::pow(10.0, loudness / 20);
    ceiling = std::pow(10.0, kCeilingDb / 20);
    scale = std::min(target / rms, 4 * ceiling / double(peak));
    gain.assign(total, 1.0f);
    stage = Stage::Limit;
}

// One pass of the limiter, in four sweeps: the gain, frame by frame, that
// keeps `mix * scale` under the ceiling, falling to each peak along a 1 ms
// slope before it and coming back over 50 ms after, so that the peaks are
// rounded off, never cut flat; then the loudness that is left. Limiting takes
// a little loudness away: it is made up, a few passes over.
void ClipMaker::State::limit(size_t n) {
    if (sweep == 0 && at == 0 && (pass >= 4 || !(scale * peak > ceiling))) {
        stage = Stage::Samples;
        return;
    }
    const size_t total = frames();
    const float s = float(scale), c = float(ceiling);
    const float fall = 1000.0f / float(rate), rise = 20.0f / float(rate);
    bool swept = false;
    switch (sweep) {
        case 0:
            swept = sweepFrames(total, n, [&](size_t i) {
                float a = std::max(std::abs(mix[2 * i]), std::abs(mix[2 * i + 1])) * s;
                gain[i] = a > c ? c / a : 1.0f;
            });
            break;
        case 1:
            swept = sweepFrames(total - 1, n, [&](size_t k) {
                size_t i = total - 2 - k;
                gain[i] = std::min(gain[i], gain[i + 1] + fall);
            });
            break;
        case 2: swept = sweepFrames(total - 1, n, [&](size_t k) { gain[k + 1] = std::min(gain[k + 1], gain[k] + rise); }); break;
        case 3:
            if (at == 0) energy = 0;
            swept = sweepFrames(total, n, [&](size_t i) {
                for (size_t k = 2 * i; k < 2 * i + 2; ++k) energy += std::pow(double(mix[k]) * gain[i], 2);
            });
            break;
    }
    if (!swept || ++sweep < 4) return;
    sweep = 0;
    double now = std::sqrt(energy / double(mix.size())) * scale;
    if (now >= target * 0.99 || scale * peak >= 4 * ceiling || pass == 3) {
        stage = Stage::Samples;
        return;
    }
    scale = std::min(scale * target / now, 4 * ceiling / double(peak));
    ++pass;
}

ClipMaker::ClipMaker() = default;
ClipMaker::~ClipMaker() = default;
ClipMaker::ClipMaker(ClipMaker&&) noexcept = default;
ClipMaker& ClipMaker::operator=(ClipMaker&&) noexcept = default;

namespace {
// A recipe's fault, or running out of memory, as the one error line.
template <typename F>
bool guarded(std::string& error, F&& f) {
    try {
        f();
    } catch (const BadRecipe& b) {
        error = (b.pointer.empty() ? "/" : b.pointer) + ": expected " + b.expected;
        return false;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to make the clip";
        return false;
    }
    return true;
}
}  // namespace

bool ClipMaker::begin(const std::string& recipeJson, std::string& error, int rate) {
    s_ = std::make_unique<State>();
    s_->rate = rate;
    if (guarded(error, [&] { s_->read(recipeJson); })) return true;
    s_.reset();
    return false;
}

bool ClipMaker::step(size_t samples) {
    if (!s_ || !s_->error.empty()) return false;
    bool more = true;
    if (!guarded(s_->error, [&] { more = s_->step(samples); })) return false;
    return more;
}

bool ClipMaker::made() const { return s_ && s_->stage == State::Stage::Done; }
const std::string& ClipMaker::error() const {
    static const std::string none;
    return s_ ? s_->error : none;
}
Pcm ClipMaker::take() { return s_ && made() ? std::move(s_->out) : Pcm{}; }

bool synthesise(const std::string& text, Pcm& out, std::string& error, int rate) {
    ClipMaker m;
    if (!m.begin(text, error, rate)) return false;
    while (m.step(size_t(-1))) {
    }
    if (!m.made()) {
        error = m.error();
        return false;
    }
    out = m.take();
    return true;
}

std::string recipePath(const std::string& assetsDir, const std::string& name) {
    return assetsDir + "/sounds/" + name + ".json";
}

bool readRecipe(const std::string& assetsDir, const std::string& name, std::string& text, std::string& error) {
    std::string path = recipePath(assetsDir, name);
    try {
        std::string why;
        auto file = readFile(path, FileKind::Recipe, &why);
        if (!file) {
            error = path + ": cannot read: it " + why;
            return false;
        }
        text = std::move(*file);
    } catch (const std::bad_alloc&) {
        error = path + ": not enough memory to read it";
        return false;
    }
    return true;
}

bool synthesiseClip(const std::string& assetsDir, const std::string& name, Pcm& out, std::string& error, int rate) {
    std::string text;
    if (!readRecipe(assetsDir, name, text, error)) return false;
    if (synthesise(text, out, error, rate)) return true;
    error = recipePath(assetsDir, name) + ": " + error;
    return false;
}

std::vector<std::string> clipNames(const std::string& assetsDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(assetsDir + "/sounds", ec))
        if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool writeWav(const Pcm& pcm, const std::string& path, std::string& error) {
    std::ofstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot write";
        return false;
    }
    auto u32 = [&](uint32_t v) { f.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](uint16_t v) { f.put(char(v)).put(char(v >> 8)); };
    uint32_t bytes = uint32_t(pcm.samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(uint32_t(pcm.rate));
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
    return synthesiseClip(assetsDir, name, pcm, error) && writeWav(pcm, path, error);
}

}  // namespace th::audio
