#include "log.h"

namespace th {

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
    if (!seen_.insert(key).second) return;
    fault(text);
}

}  // namespace th
