#pragma once
// Words spoken to the child. Every line is recorded (the harness's dump shows
// them) before it reaches a backend: the desktop's speech library or the
// browser's voices; headless, nothing is heard. Speech never overlaps itself:
// a line asked for while another is said waits for its end (only the newest
// waits), and is recorded when it is said.
#include <cstddef>
#include <deque>
#include <string>

namespace th {

struct SpokenLine {
    std::string text;
    std::string language;  // "en", "de", ...
    double at = 0;         // game time
};

class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;
    // A voice for that language is there (the page: one of the device's).
    virtual bool hasVoice(const std::string& /*language*/) { return true; }
    // Says the line, after stopping whatever is being said.
    virtual void speak(const std::string& text, const std::string& language) = 0;
    virtual void cancel() {}
};

class Speech {
public:
    void setBackend(SpeechBackend* b) { backend_ = b; }
    SpeechBackend* backend() const { return backend_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // Speech is on and a voice fits the language.
    bool available(const std::string& language) const;
    // Says the line now, or once the one being said ends; false when unavailable.
    bool say(const std::string& text, const std::string& language, double now);
    // Once a frame: says the waiting line when its turn has come.
    void update(double now);
    void cancel();
    // A line is (about) still being said: its length is reckoned from its
    // letters, the same on every backend, so the music ducks the same too.
    bool speaking(double now) const { return now < until_; }
    static double secondsFor(const std::string& text);

    const std::deque<SpokenLine>& spoken() const { return spoken_; }
    const SpokenLine* last() const { return spoken_.empty() ? nullptr : &spoken_.back(); }

private:
    static constexpr size_t kKept = 256;
    SpeechBackend* backend_ = nullptr;
    std::deque<SpokenLine> spoken_;
    SpokenLine waiting_;  // empty text: none
    double until_ = -1;
    bool enabled_ = true;
};

}  // namespace th
