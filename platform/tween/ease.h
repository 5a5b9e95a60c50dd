/*
 * Maps a normalised time to an eased value with one switch over the curve, holding no state, so a
 * result depends on its two arguments alone. Elastic and bounce curves go through helpers in
 * ease_detail; the rest are written out in their cases. calmEase picks a replacement curve before
 * playback and leans on the order of the enum.
 */
#pragma once
// Ease curves: the standard easing equations on a normalised time t in [0, 1],
// giving 0 at t = 0 and 1 at t = 1. Back, elastic and bounce leave [0, 1] on
// the way, as the equations do. Everything is inline: the tween step calls
// ease() once per tween and frame.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace th {

// Order matters: after Linear come triples of In, Out, InOut, with the overshooting families last
// from InBack on. calmEase computes with these positions, and kEaseCount needs InOutBounce to stay
// last.
enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;

// Calm motion's curve for `e`: the curves that overshoot or bounce (back,
// elastic, bounce) become the sine curve of the same direction; the others stay.
constexpr Ease calmEase(Ease e) {
    if (e < Ease::InBack) return e;
    // The distance from InBack modulo 3 is the direction: OutElastic is 26 and InBack 22, so 4 % 3
    // = 1 gives OutSine.
    switch ((int(e) - int(Ease::InBack)) % 3) {
    case 0: return Ease::InSine;
    case 1: return Ease::OutSine;
    default: return Ease::InOutSine;
    }
}
static_assert(calmEase(Ease::OutElastic) == Ease::OutSine && calmEase(Ease::InBounce) == Ease::InSine &&
              calmEase(Ease::InOutBack) == Ease::InOutSine && calmEase(Ease::OutCubic) == Ease::OutCubic);

// "linear", "outElastic", "inOutBounce", ...; nullptr-free: unknown values give "?".
std::string_view easeName(Ease e);
// The curve with that name (as easeName spells it); false when there is none.
bool easeFromName(std::string_view name, Ease& out);

namespace ease_detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kHalfPi = kPi / 2;
inline constexpr float kBack = 1.70158f;           // about 10 % overshoot
// Each half of the in-out curve is scaled by 0.5, so it needs about a 20 % overshoot of its own to
// show 10 % overall.
inline constexpr float kBackInOut = kBack * 1.525f;
// Elastic: period 0.3 (0.45 for in-out) of the unit time, amplitude 1.
inline constexpr float kElasticW = 2 * kPi / 0.3f;
inline constexpr float kElasticInOutW = 2 * kPi / 0.45f;

// Four parabolas of equal steepness that meet at 1. The first reaches it at t = 1 / 2.75, since
// 7.5625 is 2.75 squared; each later one is shifted to its own centre and raised, so its dips get
// shallower: 0.75, 0.9375, 0.984375.
inline float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

inline float outElastic(float t) {
    if (t <= 0) return 0;
    // Without this the formula would end near 1.0005, as the decaying wave is not yet zero at t =
    // 1.
    if (t >= 1) return 1;
    // 0.075 is a quarter period, so the sine is -1 at t = 0 and the sum starts at 0.
    return std::exp2(-10 * t) * std::sin((t - 0.075f) * kElasticW) + 1;
}

inline float inElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float u = t - 1;
    return -std::exp2(10 * u) * std::sin((u - 0.075f) * kElasticW);
}

inline float inOutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // u runs from -1 to 1; at u = 0 the sine is -1 and both branches give 0.5, so the halves join.
    float u = 2 * t - 1;
    float s = std::sin((u - 0.1125f) * kElasticInOutW);
    if (u < 0) return -0.5f * std::exp2(10 * u) * s;
    return 0.5f * std::exp2(-10 * u) * s + 1;
}

}  // namespace ease_detail

// t is not clamped here; the caller keeps it in range.
[[gnu::always_inline]] inline float ease(Ease e, float t) {
    using namespace ease_detail;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4 * t * t * t;
        // Maps the second half to -1..0: t = 0.75 gives u = -0.5 and a result of 0.9375.
        float u = 2 * t - 2;
        return 0.5f * u * u * u + 1;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
        float u = t - 1;
        return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f) return 8 * t * t * t * t;
        float u = t - 1;
        return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
        float u = t - 1;
        return u * u * u * u * u + 1;
    }
    case Ease::InOutQuint: {
        if (t < 0.5f) return 16 * t * t * t * t * t;
        float u = 2 * t - 2;
        return 0.5f * u * u * u * u * u + 1;
    }
    case Ease::InSine: return t >= 1 ? 1 : 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return t >= 1 ? 1 : std::sin(t * kHalfPi);
    case Ease::InOutSine: return t >= 1 ? 1 : 0.5f * (1 - std::cos(t * kPi));
    // The power is still about 0.001 at t = 0, so the start is pinned to 0.
    case Ease::InExpo: return t <= 0 ? 0 : std::exp2(10 * (t - 1));
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(10 - 20 * t);
    // fmax keeps a t rounded just past 1 from giving the square root of a negative number, a NaN.
    case Ease::InCirc: return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
    case Ease::OutCirc: {
        float u = t - 1;
        return std::sqrt(std::fmax(0.0f, 1 - u * u));
    }
    case Ease::InOutCirc: {
        if (t < 0.5f) return 0.5f * (1 - std::sqrt(std::fmax(0.0f, 1 - 4 * t * t)));
        float u = 2 * t - 2;
        return 0.5f * (std::sqrt(std::fmax(0.0f, 1 - u * u)) + 1);
    }
    // Negative until t is about 0.63, which is the pull back before the move.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
        float u = t - 1;
        return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InOutBack: {
        float u = 2 * t;
        if (u < 1) return 0.5f * u * u * ((kBackInOut + 1) * u - kBackInOut);
        u -= 2;
        return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
    case Ease::InElastic: return inElastic(t);
    case Ease::OutElastic: return outElastic(t);
    case Ease::InOutElastic: return inOutElastic(t);
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    // Each half replays a bounce at double speed and half height: t = 0.25 gives 0.5 * (1 -
    // 0.765625), about 0.117.
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1 - outBounce(1 - 2 * t)) : 0.5f * outBounce(2 * t - 1) + 0.5f;
    }
    // Reached only by a value outside the enum, which then plays as linear.
    return t;
}

}  // namespace th
