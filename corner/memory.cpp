/*
 * Turns a Remembered into JSON text and back. Both directions walk the table behind fields(), so a
 * setting with a row there needs no code here. Reading fills a local copy and hands it over only
 * once every check has passed.
 */
#include "corner/memory.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json_text.h"

namespace corner {

namespace {
constexpr int kVersion = 1;
constexpr double kDaySeconds = 24 * 60 * 60;
}  // namespace

std::string rememberedText(const Remembered& r) {
    nlohmann::json settings = nlohmann::json::object();
    for (const Field& f : fields()) settings[f.key] = f.get(r.settings);
    // Whole seconds: 754.6 played is kept as 755.
    nlohmann::json j = {{"version", kVersion}, {"settings", settings}, {"day", r.day}, {"played", std::round(r.played)}};
    return j.dump(1) + "\n";
}

bool readRemembered(const std::string& text, Remembered& out, std::string* why) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    th::JsonFault fault;
    auto j = th::parseJsonText(text, fault);
    if (!j) return fail(fault.pointer + ": expected " + fault.expected);
    // contains() goes first, since [] on a missing key would insert it.
    if (!j->is_object() || !j->contains("version") || (*j)["version"] != kVersion)
        return fail("not a file of this game's settings");
    Remembered r;
    if (j->contains("settings")) {
        const auto& s = (*j)["settings"];
        if (!s.is_object()) return fail("/settings: expected an object");
        for (const Field& f : fields()) {
            // A setting the text lacks keeps its default.
            if (!s.contains(f.key)) continue;
            const auto& v = s[f.key];
            // One refused value rejects the whole text.
            if (!v.is_string() || !f.set(r.settings, v.get<std::string>()))
                return fail(std::string("/settings/") + f.key + ": expected a value it takes");
        }
    }
    if (j->contains("day")) {
        const auto& d = (*j)["day"];
        if (!d.is_string() || d.get<std::string>().size() != 10) return fail("/day: expected a day like 2027-01-02");
        r.day = d.get<std::string>();
    }
    if (j->contains("played")) {
        const auto& p = (*j)["played"];
        // Negated so that a NaN would fail too; 0 and 86400 both pass.
        if (!p.is_number() || !(p.get<double>() >= 0 && p.get<double>() <= kDaySeconds))
            return fail("/played: expected seconds from 0 to a day's");
        r.played = p.get<double>();
    }
    out = std::move(r);
    return true;
}

}  // namespace corner
