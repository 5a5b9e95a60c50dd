/*
 * Translates between curve values and their names through one table indexed by the enum's value.
 */
#include "ease.h"

namespace th {

namespace {
// The order must match Ease: "outQuad" sits at index 2, the value of Ease::OutQuad.
constexpr std::string_view kNames[kEaseCount] = {
    "linear",
    "inQuad", "outQuad", "inOutQuad",
    "inCubic", "outCubic", "inOutCubic",
    "inQuart", "outQuart", "inOutQuart",
    "inQuint", "outQuint", "inOutQuint",
    "inSine", "outSine", "inOutSine",
    "inExpo", "outExpo", "inOutExpo",
    "inCirc", "outCirc", "inOutCirc",
    "inBack", "outBack", "inOutBack",
    "inElastic", "outElastic", "inOutElastic",
    "inBounce", "outBounce", "inOutBounce",
};
}  // namespace

std::string_view easeName(Ease e) {
    int i = int(e);
    return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

bool easeFromName(std::string_view name, Ease& out) {
    // Spelling and case must match exactly; on failure out keeps its old value.
    for (int i = 0; i < kEaseCount; ++i)
        if (kNames[i] == name) {
            out = Ease(i);
            return true;
        }
    return false;
}

}  // namespace th
