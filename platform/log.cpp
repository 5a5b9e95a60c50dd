/*
 * Escapes and shortens outside text for log lines, and stores lines in a bounded queue. Faults are
 * counted, stored and echoed before strict mode throws, so the record is complete even then.
 */
#include "log.h"

#include <cstdio>

namespace th {

std::string oneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c >= 0x20 && c != 0x7f) {
            out += char(c);
            continue;
        }
        char b[8];
        std::snprintf(b, sizeof b, "\\u%04x", c);
        out += b;
    }
    return out;
}

std::string shownName(std::string_view s) {
    if (s.size() <= kShownName) return oneLine(s);
    // s is longer than the limit here, so s[cut], the first byte dropped, can be read. The limit
    // counts bytes before escaping.
    size_t cut = kShownName;
    // Never in the middle of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return oneLine(s.substr(0, cut)) + "...";
}

const char* Log::levelName(Level l) {
    switch (l) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warn: return "warn";
        case Level::Fault: return "fault";
        case Level::Error: return "error";
    }
    return "?";
}

void Log::add(Level l, const std::string& text) {
    if (lines_.size() >= kMaxLines) lines_.pop_front();
    lines_.push_back({l, text});
    if (echo) echo(l, text);
}

void Log::fault(const std::string& text) {
    ++faults_;
    add(Level::Fault, text);
    if (strict) throw StrictFault(text);
}

void Log::faultOnce(const std::string& key, const std::string& text) {
    // The key is stored before the fault is raised, so a strict throw still uses it up.
    if (!seen_.insert(key).second) return;
    fault(text);
}

}  // namespace th
