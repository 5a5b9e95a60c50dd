#pragma once
// The engine's log. Game debug lines, engine warnings and scene faults.
// In strict mode (tests) a fault throws, so it fails the test at its source.
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace th {

// An error or log line stays one line whatever a file or a script put in it:
// control characters are escaped as \u00XX.
std::string oneLine(std::string_view s);
// A name from outside (a file's key, a script's word) as an error line shows
// it: on one line and cut to kShownName bytes, with "..." when cut.
inline constexpr size_t kShownName = 80;
std::string shownName(std::string_view s);

struct StrictFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Log {
public:
    enum class Level { Debug, Info, Warn, Fault, Error };
    struct Line {
        Level level;
        std::string text;
    };

    // Game debug lines, exactly as the game writes them.
    void debug(const std::string& text) { add(Level::Debug, text); }
    void info(const std::string& text) { add(Level::Info, text); }
    void warn(const std::string& text) { add(Level::Warn, text); }
    // Logs `text` as a warning the first time `key` is seen.
    void warnOnce(const std::string& key, const std::string& text) {
        if (seen_.insert(key).second) warn(text);
    }
    void error(const std::string& text) { add(Level::Error, text); }
    // A fault of the scene (a missing object, a missing component).
    void fault(const std::string& text);
    // Logs `text` as a fault the first time `key` is seen.
    void faultOnce(const std::string& key, const std::string& text);

    bool strict = false;
    std::function<void(Level, const std::string&)> echo;  // e.g. to stderr

    const std::deque<Line>& lines() const { return lines_; }
    uint64_t faults() const { return faults_; }
    void clear() { lines_.clear(); }
    static const char* levelName(Level l);

private:
    void add(Level l, const std::string& text);
    std::deque<Line> lines_;
    std::set<std::string> seen_;
    uint64_t faults_ = 0;
    static constexpr size_t kMaxLines = 4096;  // long runs keep the newest
};

}  // namespace th
