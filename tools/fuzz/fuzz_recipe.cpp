// Any bytes as a sound recipe: a clip under the ceiling and as long as it
// says, or one line naming the key; never a crash, a hang, a float converted
// out of range, an overflow or unbounded memory.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/audio/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    th::audio::Pcm pcm;
    std::string error;
    // A low rate: the same limits and conversions at a fifth of the work, so
    // that the fuzzer spends its time on recipes, not on samples.
    const int rate = 8000;
    if (!th::audio::synthesise(text, pcm, error, rate)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (pcm.frames() != size_t(std::llround(pcm.duration * rate)) || pcm.frames() == 0) __builtin_trap();
    const int ceiling = int(32767 * std::pow(10.0, th::audio::kCeilingDb / 20)) + 1;
    for (int16_t s : pcm.samples)
        if (std::abs(int(s)) > ceiling) __builtin_trap();
    return 0;
}
