#pragma once
// The engine's log. Game debug lines, engine warnings and scene faults.
// In strict mode (tests) a fault throws, so it fails the test at its source.
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace th {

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
